#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "image/decode/image_orientation.hpp"

namespace brivanta::image {

// A large PNG shown at reduced size: its rows are streamed through libpng one at a time and only
// the sampled rows and columns are kept, so no full-size image is ever allocated.

enum class PngOutputType : std::uint8_t { Grey, GreyAlpha, Rgb, Rgba, Palette };

struct PngPreviewHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t raw_row_length = 0;    // with the filter byte
    std::uint64_t output_row_length = 0; // after expansion
    std::uint8_t bit_depth = 0;
    std::uint8_t color_type = 0;         // the PNG code
    bool transparency = false;           // a tRNS chunk
    PngOutputType output_type = PngOutputType::Rgb;
};

struct PreviewSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The preview as the viewer keeps it: the oriented preview, the source's facts and the source
// bytes it retains. Shared between the viewer's holders.
struct FrozenPreviewSource {
    BgraImage preview;
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    ImageOrientation orientation = ImageOrientation::Unchanged;
    std::vector<std::uint8_t> source;

    // What it costs the shared budget: the retained source's capacity and 64 KiB.
    std::uint64_t weight() const { return source.capacity() + 65'536; }
};

core::Result<std::shared_ptr<const FrozenPreviewSource>>
build_png_preview(std::vector<std::uint8_t> source, std::uint64_t resident_bytes,
                  std::uint64_t pixel_limit, std::uint32_t side_limit,
                  const core::CancelToken& cancel);

core::Result<PngPreviewHeader> read_png_preview_header(std::span<const std::uint8_t> source,
                                                       const core::CancelToken& cancel);
// The largest preview within the limits that keeps the source's proportions.
core::Result<PreviewSize> fit_png_preview_size(std::uint32_t width, std::uint32_t height,
                                               std::uint64_t pixel_limit, std::uint32_t side_limit);
core::Result<void> check_preview_size(std::uint32_t source_width, std::uint32_t source_height,
                                      std::uint32_t preview_width, std::uint32_t preview_height);
// The source index whose centre is nearest destination index i's centre.
constexpr std::uint64_t center_sample_index(std::uint64_t i, std::uint64_t source,
                                            std::uint64_t destination) {
    return source * (2 * i + 1) / (2 * destination);
}
// Where preview pixel (x, y) of a w × h preview lands once the orientation is applied.
struct PreviewPosition {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};
PreviewPosition orient_preview_position(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                        std::uint32_t h, ImageOrientation orientation);
// One BGRA pixel of an expanded row.
core::Result<std::array<std::uint8_t, 4>> read_png_preview_pixel(std::span<const std::uint8_t> row,
                                                                 std::uint64_t column,
                                                                 PngOutputType type,
                                                                 std::uint8_t bit_depth);
// The stored rectangle of a frozen preview's source read again from its retained bytes, sampled at
// the centres of an `output` grid (no side above the rectangle's) and oriented as the preview is:
// full pixels of the part a zoomed-in view shows. `resident_bytes` counts the retained source.
core::Result<BgraImage> read_png_preview_region(const FrozenPreviewSource& frozen, const PixelRect& stored,
                                                PreviewSize output, std::uint64_t resident_bytes,
                                                const core::CancelToken& cancel);
// The frozen sources the viewer holds, each counted once, `left_out` not at all.
core::Result<std::uint64_t>
sum_frozen_preview_sources(std::span<const std::shared_ptr<const FrozenPreviewSource>> sources,
                           const FrozenPreviewSource* left_out);

} // namespace brivanta::image
