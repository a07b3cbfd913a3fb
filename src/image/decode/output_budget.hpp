#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The sizes and terms the output checks share: w × h pixels of `color_type`, D decoded bytes,
// the source total T, the view bytes V (0 after decoding), the ICC profile length P and the
// caller's output budget, all in bytes.
struct OutputTerms {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    SourceColorType color_type = SourceColorType::Rgba8;
    std::uint64_t decoded_bytes = 0;
    ImageOrientation orientation = ImageOrientation::Unchanged;
    std::uint64_t source_total = 0;
    std::uint64_t view_bytes = 0;
    std::uint64_t profile_bytes = 0;
    std::uint64_t output_budget = kDecodeCeiling;
};

// The BGRA output and its conversion copy beside the decoded samples fit the working ceiling:
// the shared-budget error otherwise.
core::Result<void> check_bgra_output_budget(const OutputTerms& terms);

// The colour management copy of an 8-bit image of `pixel_bytes` fits beside the source.
core::Result<void> check_color_transform_budget(std::uint32_t width, std::uint32_t height,
                                                std::uint64_t pixel_bytes,
                                                std::uint64_t source_total,
                                                std::uint64_t profile_bytes);

// A 16-bit grey result (L16 or La16) and its BGRA conversion fit.
core::Result<void> check_gray16_budget(const OutputTerms& terms);

// A 16-bit colour result (Rgb16 or Rgba16) and its orientation copy fit the visible-buffer budget.
core::Result<void> check_high_precision_budget(const OutputTerms& terms);

} // namespace brivanta::image
