#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "viewer/view_transform.hpp"

// The geometry of the pixel grid drawn at the largest zoom and of colour picking under the
// pointer: which pixel boundaries are in view, and how a pointer maps through the view and the
// shown quarter turns to a pixel of the delivered image.
namespace brivanta::viewer {

// The pixel under the pointer: where it is in the turned image as displayed and in the delivered
// image, and its colour as shown (over the viewer's backdrop). Alpha is not reported.
struct PixelSample {
    std::uint32_t display_x = 0;
    std::uint32_t display_y = 0;
    std::uint32_t source_x = 0;
    std::uint32_t source_y = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const PixelSample&, const PixelSample&) = default;
};

// One grid line in logical units, one device pixel thick.
struct GridLine {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    friend bool operator==(const GridLine&, const GridLine&) = default;
};

inline constexpr std::size_t kMaxGridLines = 2048;

// The lines on the pixel boundaries of an image of `display_width` × `display_height` (as
// displayed) inside `area` (device pixels), at `scale` device pixels per logical pixel: none below
// the largest zoom, with anything not finite, or when more than `kMaxGridLines` would be drawn.
// The image's own right and bottom edges carry no line.
std::vector<GridLine> pixel_grid_lines(const ImageViewTransform& view, std::uint32_t display_width,
                                       std::uint32_t display_height, const image::PixelRect& area, float scale);

// The pixel of the delivered image (`width` × `height` before `turns` clockwise quarter turns)
// that is displayed at (x, y); none outside the displayed image.
std::optional<std::pair<std::uint32_t, std::uint32_t>> display_to_source_pixel(std::uint32_t width, std::uint32_t height,
                                                                              std::uint8_t turns, std::uint32_t x,
                                                                              std::uint32_t y);

// The pixel under `pointer` (device pixels) of `shown`, the image as displayed (already turned by
// `turns` from the delivered `width` × `height`), composited over `backdrop` (B, G, R); none when
// the pointer is outside `area` or the image.
std::optional<PixelSample> sample_pixel_at(const image::BgraImage& shown, std::uint32_t width, std::uint32_t height,
                                           std::uint8_t turns, const ImageViewTransform& view,
                                           const image::PixelRect& area, float pointer_x, float pointer_y,
                                           std::array<std::uint8_t, 3> backdrop);

// "#" and two upper-case hexadecimal digits each of red, green and blue.
std::string format_color_hex(const PixelSample& sample);

}  // namespace brivanta::viewer
