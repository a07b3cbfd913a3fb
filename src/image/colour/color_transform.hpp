#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/colour/icc_profile_validation.hpp"

namespace brivanta::image {

// Whether a valid profile's header allows conversion: an RGB input, display, output or
// colour-space profile with an XYZ or Lab connection space.
bool is_convertible_icc_class(const IccSummary& summary);

// Refuses a profile that fails validation, or that is not an RGB input, display, output or
// colour-space profile with an XYZ or Lab connection space.
core::Result<void> check_icc_conversion_class(std::span<const std::uint8_t> profile);

// The sizes of one conversion, or a refusal: sides 1 to 65535 and at most 32,000,000 pixels, a
// BGRA length of 4 × width × height, and the output with two rows and the profile within
// 256 MiB less the built-in profile.
struct ColorConversionSizes {
    std::uint64_t output_bytes = 0;
    std::uint64_t row_stride = 0;
    std::uint64_t row_triplet_bytes = 0;
};
core::Result<ColorConversionSizes> check_color_conversion_budget(std::uint32_t width,
                                                                 std::uint32_t height,
                                                                 std::uint64_t bgra_length,
                                                                 std::uint64_t profile_length);

// The image converted from `source_profile` to the built-in sRGB profile with LittleCMS 2,
// relative colorimetric, one BGR row at a time; alpha is copied unchanged and the input is never
// modified. A source equal to the built-in profile is copied without a transform.
core::Result<BgraImage> convert_bgra_to_srgb(const BgraImage& image,
                                             std::span<const std::uint8_t> source_profile,
                                             const core::CancelToken& cancel);

} // namespace brivanta::image
