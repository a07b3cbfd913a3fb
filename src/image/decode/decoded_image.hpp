#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/colour/color_record.hpp"
#include "image/decode/image_orientation.hpp"
#include "image/metadata/color_facts.hpp"

namespace brivanta::image {

// The source format of a decoded image. The numbers are the stored one-byte codes: 0 to 15 follow
// the raster codec list in its own order, 16 to 18 are the program's own routes. Append only.
enum class ImageSourceFormat : std::uint8_t {
    Png = 0,
    Jpeg = 1,
    Gif = 2,
    Webp = 3,
    Pnm = 4,
    Tiff = 5,
    Tga = 6,
    Dds = 7,
    Bmp = 8,
    Ico = 9,
    Hdr = 10,
    OpenExr = 11,
    Farbfeld = 12,
    Avif = 13,
    Qoi = 14,
    Unknown = 15,
    Svg = 16,
    Heif = 17,
    Psd = 18,
};

// The name the compare tool shows for a format ("PNG", "OpenEXR", "未知" / "Unknown").
core::BilingualText source_format_name(ImageSourceFormat format);

// The sample layout a decoder produced before conversion to BGRA (stored one byte: append only).
enum class SourceColorType : std::uint8_t {
    L8 = 0,
    La8 = 1,
    Rgb8 = 2,
    Rgba8 = 3,
    L16 = 4,
    La16 = 5,
    Rgb16 = 6,
    Rgba16 = 7,
    Rgb32F = 8,
    Rgba32F = 9,
    None = 10, // produced by a system decoder
};

std::uint64_t bytes_per_pixel(SourceColorType type);

// How one decode shares memory with what its caller already holds.
enum class DecodeBudgetMode : std::uint8_t {
    Own = 0,             // the decode limits and the caller's output budget only
    Shared = 1,          // resident bytes counted; JPEG, TIFF, WebP and GIF checked before decoding
    SharedExtended = 2,  // as Shared, with workspace checks for every format that has one
    SharedStreaming = 3, // streamed input; PNG, BMP and JPEG only, strict JPEG preflight
};

// What a format's workspace check declares before any decoder runs.
struct FormatWorkspace {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t decoded_maximum = 0;  // the most decoded bytes the decoder may report
    std::uint64_t header_workspace = 0; // bytes the decoder needs to read its header
    std::uint64_t decode_workspace = 0; // bytes it needs besides its output while decoding
    std::uint64_t allocation_floor =
        0; // the least allocation room that must stay once all is reserved
};

// The result of a successful decode. `width` and `height` are those of `pixels`, after the
// orientation was applied; `encoded_width` and `encoded_height` what the decoder reported before.
struct DecodedImage {
    std::optional<std::uint64_t> encoded_size;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frame_count = 1;
    std::uint32_t encoded_width = 0;
    std::uint32_t encoded_height = 0;
    ImageOrientation orientation = ImageOrientation::Unchanged;
    SourceColorType source_color_type = SourceColorType::Rgba8;
    ImageSourceFormat source_format = ImageSourceFormat::Unknown;
    BgraImage pixels;
    ColorRecord color;                             // what colour management found and did
    std::optional<core::BilingualText> color_note; // the note that goes with `color.state`
    // What a save with metadata may keep of the source (the profile still describing the pixels,
    // the supported EXIF); shared by copies of the image. None where a route has no such record.
    std::shared_ptr<const ExportSourceFacts> metadata;
};

// The fixed limits of every decode.
inline constexpr std::uint64_t kDecodeCeiling =
    268'435'456; // 256 MiB: input, decoded bytes, shared budget
inline constexpr std::uint64_t kResidentReserve =
    16'777'216; // 16 MiB counted beside every shared sum
inline constexpr std::uint64_t kWorkingCeiling =
    251'658'240; // 240 MiB: the ceiling less the reserve
inline constexpr std::uint32_t kMaxDecodedSide = 65'535;
inline constexpr std::uint64_t kMaxDecodedPixels = 32'000'000;

// The pixel count width × height, or a refusal: a side of 0, a side above 65535, more than
// 32,000,000 pixels, or decoded bytes above 256 MiB, checked in that order.
core::Result<std::uint64_t> check_decoded_dimensions(std::uint32_t width, std::uint32_t height,
                                                     std::uint64_t decoded_bytes);

// True when the terms add up to at most `ceiling` without overflowing.
bool sum_fits(std::initializer_list<std::uint64_t> terms, std::uint64_t ceiling);

// Adds the terms in order; an overflow or a total above 256 MiB is the shared-budget error.
core::Result<void> check_shared_budget_sum(std::initializer_list<std::uint64_t> terms);

// "Image reading exceeds the shared resident budget": every shared-budget refusal without a
// message of its own.
core::Error shared_budget_error();

// The two refusals that the workspace checks of several formats share: "Image decode workspace
// exceeds the shared resident budget" and "Invalid or truncated image workspace header".
core::Error decode_workspace_error();
core::Error invalid_workspace_header_error();

// The cancelled error of the decode path once `cancel` has fired.
core::Result<void> check_image_read_cancelled(const core::CancelToken& cancel);

// Refuses an input longer than 256 MiB.
core::Result<void> check_input_file_size(std::uint64_t size);

} // namespace brivanta::image
