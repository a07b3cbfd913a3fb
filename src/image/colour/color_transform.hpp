#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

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

// A prepared conversion for the frames of one animation, kept for as long as the animation
// converts: the identity when the source profile is the built-in sRGB profile byte for byte,
// else a LittleCMS transform with its two profiles, opened once. Dropping it closes them. It
// shares the profile bytes with the animation's colour state; one thread uses it at a time.
class FrameColorConverter {
public:
    struct Handles;

    FrameColorConverter(FrameColorConverter&&) noexcept;
    FrameColorConverter& operator=(FrameColorConverter&&) noexcept;
    ~FrameColorConverter();

private:
    friend core::Result<FrameColorConverter>
    create_frame_color_converter(std::shared_ptr<const std::vector<std::uint8_t>> profile,
                                 const core::CancelToken& cancel);
    friend core::Result<BgraImage> convert_frame_to_srgb(const FrameColorConverter& converter,
                                                         std::uint32_t width, std::uint32_t height,
                                                         std::span<const std::uint8_t> bgra,
                                                         const core::CancelToken& cancel);
    FrameColorConverter(std::shared_ptr<const std::vector<std::uint8_t>> profile,
                        std::unique_ptr<Handles> handles);

    std::shared_ptr<const std::vector<std::uint8_t>> profile_;
    std::unique_ptr<Handles> handles_; // null: the identity
};

// Checks the profile's class (not its 4 MiB limit: the animation's reader bounded it) and opens
// the conversion.
core::Result<FrameColorConverter>
create_frame_color_converter(std::shared_ptr<const std::vector<std::uint8_t>> profile,
                             const core::CancelToken& cancel);

// One frame's BGRA bytes converted into a new image, with the still image's budget check and row
// pipeline; the converter stays open for the next frame.
core::Result<BgraImage> convert_frame_to_srgb(const FrameColorConverter& converter,
                                              std::uint32_t width, std::uint32_t height,
                                              std::span<const std::uint8_t> bgra,
                                              const core::CancelToken& cancel);

// 16-bit RGB or RGBA samples (red, green, blue and alpha, row-major) and the memory around
// them: `resident_bytes` is what the caller already holds for the image, the samples included;
// `output_budget` the most it allows for the 8-bit output.
struct Rgb16Source {
    std::span<const std::uint16_t> samples;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 3;
    std::uint64_t resident_bytes = 0;
    std::uint64_t output_budget = 0;
};

struct Rgb16ConversionSizes {
    std::uint64_t output_bytes = 0;        // 4 × width × height
    std::uint64_t source_row_samples = 0;  // channels × width
    std::uint64_t packed_row_samples = 0;  // 3 × width
    std::uint64_t resident = 0;            // R: resident, profile and the fixed 4 MiB + 588 bytes
};

// The sizes of a 16-bit conversion, or a refusal: 3 or 4 channels, sides 1 to 65535 and at most
// 32,000,000 pixels, resident bytes that hold the samples, an output budget for the BGRA image,
// and the output with two 16-bit rows beside R within 256 MiB. Allocates nothing.
core::Result<Rgb16ConversionSizes>
check_16bit_color_budget(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                         std::uint64_t resident_bytes, std::uint64_t profile_length,
                         std::uint64_t output_budget);

// `check_16bit_color_budget`, then the sample count must be channels × width × height.
core::Result<Rgb16ConversionSizes> check_16bit_color_input(const Rgb16Source& source,
                                                           std::uint64_t profile_length);

// The samples narrowed to 8-bit BGRA, (v × 255 + 32767) / 65535, without colour management;
// opaque for three channels.
core::Result<BgraImage> convert_rgb16_to_bgra(const Rgb16Source& source,
                                              const core::CancelToken& cancel);

// The samples converted from `source_profile` to the built-in sRGB profile at 16-bit precision
// (LittleCMS, relative colorimetric, one packed RGB row at a time), then narrowed as above.
core::Result<BgraImage> convert_rgb16_to_srgb(const Rgb16Source& source,
                                              std::span<const std::uint8_t> source_profile,
                                              const core::CancelToken& cancel);

} // namespace brivanta::image
