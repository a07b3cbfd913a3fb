/*
 * Reads and writes the two mix levels as a JSON object, matching keys through one field table when
 * reading.
 */
#include "render/mix_levels.hpp"

#include "core/json/record.hpp"

namespace brivanta::mix_levels {

namespace {

// The order matters: read_mix_levels stores index 0 in `system` and any other index in
// `microphone`, so an added field needs its own case there.
constexpr core::json::Field kFields[] = {
    {"system", core::json::Presence::defaulted},
    {"microphone", core::json::Presence::defaulted},
};
constexpr core::json::RecordShape kShape{"MixLevels", kFields};

}  // namespace

core::json::ReadResult<MixLevels> read_mix_levels(core::json::Reader& reader) {
    MixLevels levels;
    auto read = core::json::read_record(reader, kShape, [&](core::json::Reader& r, std::size_t index) {
        return core::json::store(index == 0 ? levels.system : levels.microphone, r.read_u32());
    });
    if (!read) return std::unexpected(std::move(read).error());
    return levels;
}

void write_mix_levels(core::json::Writer& writer, const MixLevels& levels) {
    writer.begin_object().key("system").integer(levels.system).key("microphone").integer(levels.microphone).end_object();
}

}  // namespace brivanta::mix_levels
