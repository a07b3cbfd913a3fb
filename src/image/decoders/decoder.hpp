#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/budget.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

// The allowances of one decode. The source is read whole into memory, so it is bounded first;
// decoded pixels may take at most 1 GiB of BGRA (a 16384 × 16384 image), together with any
// whole-image working memory of the decoder, counted at the same 4 bytes a pixel.
struct DecodeLimits {
    std::uint64_t source_bytes = 268'435'456;
    std::uint64_t decoded_pixels = 268'435'456;
};

// One format in the decoder table. `name` is the format as messages spell it ("PNG", "JPEG").
//
// `sniff` tells whether `bytes` start with the format's signature. It reads at most a few header
// bytes, copes with fewer than it needs, and never allocates: the dispatcher asks every entry in
// turn.
//
// `decode` gives straight-alpha BGRA rows top to bottom. It reads the size from the header and
// takes its pixels from `decoded_pixels` before a pixel buffer exists (and, before them, any
// whole-image working memory its library will keep, such as a multi-scan JPEG's coefficient
// arrays), and looks at `cancel` between rows or chunks where the library lets it. Every refusal
// names the format.
struct DecoderEntry {
    const char* name;
    bool (*sniff)(std::span<const std::uint8_t> bytes);
    core::Result<BgraImage> (*decode)(std::span<const std::uint8_t> bytes, core::Budget& decoded_pixels,
                                      const core::CancelToken& cancel);
};

// The pixel budget of one decode of `format`: "<format>: the decoded pixels exceed the 1 GiB
// budget" when it runs out.
core::Budget decoded_pixel_budget(std::string_view format, std::uint64_t pixels);

// A zeroed image of the size a header gives, refused before it is allocated when a side is 0 or
// its pixels pass what `decoded_pixels` has left.
core::Result<BgraImage> allocate_decoded_image(std::uint32_t width, std::uint32_t height, std::string_view format,
                                               core::Budget& decoded_pixels);

// "<format> decoding failed: <reason>", the reason often in the library's words.
core::Error decoding_failed(std::string_view format, std::string_view reason);

// Shared with the file reader: a cancelled read, and a source past its byte budget.
core::Error image_reading_cancelled();
core::BilingualText source_over_budget_text();

}  // namespace brivanta::image
