#pragma once

#include <cstdint>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"

namespace brivanta::mix_levels {

// The starting levels of a recording's audio mix: `initial_mix` in "recording.json".
struct MixLevels {
    std::uint32_t system = 100;
    std::uint32_t microphone = 200;
    friend bool operator==(const MixLevels&, const MixLevels&) = default;
};

// Unknown keys are skipped, a repeated key and a value outside 0 … 2^32 − 1 are refused, a
// missing member keeps its default.
core::json::ReadResult<MixLevels> read_mix_levels(core::json::Reader& reader);

// Both members, `system` first.
void write_mix_levels(core::json::Writer& writer, const MixLevels& levels);

}  // namespace brivanta::mix_levels
