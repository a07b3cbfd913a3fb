#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/codecs/decoder.hpp"
#include "image/codecs/decoder_table.hpp"
#include "image/decode/dispatcher.hpp"
#include "image/decode/entries.hpp"

namespace brivanta::image::testing {

// Decodes in the own budget mode and keeps only the pixels, for tests of one decoder's output.
inline core::Result<BgraImage> decode_pixels(std::span<const std::uint8_t> bytes) {
    BRIVANTA_TRY(auto decoded, decode_image_bytes(bytes));
    return std::move(decoded.pixels);
}

// The decoder the table names for `bytes`, called directly with an allowance that admits every
// header: a decoder's own refusals, past the dispatcher's container checks.
core::Result<BgraImage> decode_with_table_decoder(std::span<const std::uint8_t> bytes);

// An allowance for calling a decoder directly: it admits every header (or refuses all) and keeps
// the last one it saw.
class RecordingAllowance final : public DecodeAllowance {
public:
    explicit RecordingAllowance(bool admit_all = true) : admit_all_(admit_all) {}

    core::Result<void> admit(const DecoderHeader& header) override {
        seen = header;
        if (!admit_all_) return core::Error::budget({"拒绝", "refused by the test"});
        return {};
    }

    std::optional<DecoderHeader> seen;

private:
    bool admit_all_;
};

inline core::Result<BgraImage> decode_with_table_decoder(std::span<const std::uint8_t> bytes) {
    const DecoderEntry* entry = find_decoder(bytes);
    if (entry == nullptr) return core::Error::bad_input({"未知", "no decoder"});
    RecordingAllowance allowance;
    return entry->decode(bytes, allowance, {});
}

} // namespace brivanta::image::testing
