/*
 * Works out where the lines between magnified image pixels fall on screen, and which image pixel,
 * in which colour, lies under a pointer. Both jobs share one mapping, device position = pixel
 * index × zoom + offset: the grid runs it forwards for boundaries, while sampling inverts it and
 * then undoes the quarter turns. Unusable input yields an empty list or no value rather than an
 * error, and nothing is kept between calls.
 */
#include "viewer/image_viewer_grid.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::viewer {
namespace {

// Compares each length with the room left above its start, because adding them could wrap. With x
// = 4294967290 and width = 10 there is room for 5, so the area is refused.
bool edges_fit(const image::PixelRect& area) {
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    return area.width <= kMax - area.x && area.height <= kMax - area.y;
}

// The boundaries strictly inside [low, high) of one axis: from the first after `low` − 1 to the
// last before the image's far edge.
std::pair<std::int64_t, std::int64_t> boundary_range(float low, float high, float offset, float zoom,
                                                     std::uint32_t count) {
    // Starting from low − 1 keeps a line that begins just before the clip edge but still reaches
    // into it. With zoom 32, offset 0, low 0 and high 100 this gives 0 and 3, the lines at 0, 32,
    // 64 and 96; with high 96 the last is 2, since a line starting at the edge is outside.
    const auto first = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor((low - 1 - offset) / zoom)) + 1, 0);
    const auto last = std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil((high - offset) / zoom)) - 1, count);
    return {first, last};
}

}  // namespace

std::vector<GridLine> pixel_grid_lines(const ImageViewTransform& view, std::uint32_t display_width,
                                       std::uint32_t display_height, const image::PixelRect& area, float scale) {
    if (!std::isfinite(scale) || scale <= 0) return {};
    if (!std::isfinite(view.zoom) || !std::isfinite(view.offset_x) || !std::isfinite(view.offset_y) ||
        view.zoom < kMaxViewZoom)
        return {};
    if (area.width == 0 || area.height == 0 || display_width == 0 || display_height == 0 || !edges_fit(area)) return {};
    // Clips to the overlap of the area and the zoomed image, still in device pixels, so no line is
    // drawn past either of them.
    const float left = std::max(static_cast<float>(area.x), view.offset_x);
    const float right = std::min(static_cast<float>(display_width) * view.zoom + view.offset_x,
                                 static_cast<float>(area.x) + static_cast<float>(area.width));
    const float top = std::max(static_cast<float>(area.y), view.offset_y);
    const float bottom = std::min(static_cast<float>(display_height) * view.zoom + view.offset_y,
                                  static_cast<float>(area.y) + static_cast<float>(area.height));
    // Written as negated comparisons so that a NaN edge is refused along with an empty overlap.
    if (!(left < right) || !(top < bottom)) return {};
    const auto [first_column, last_column] = boundary_range(left, right, view.offset_x, view.zoom, display_width);
    const auto [first_row, last_row] = boundary_range(top, bottom, view.offset_y, view.zoom, display_height);
    // A clip lying between two boundaries gives last = first − 1 or less, which has to count as
    // zero lines. For example, 10 to 20 at zoom 32 and offset 0 gives first 1 and last 0.
    const std::int64_t columns = std::max<std::int64_t>(last_column - first_column + 1, 0);
    const std::int64_t rows = std::max<std::int64_t>(last_row - first_row + 1, 0);
    // All or nothing: 1500 columns and 600 rows make 2100, above the limit, so no lines are
    // returned instead of a cut-off grid. Checking here also bounds the reservation below.
    if (columns + rows > static_cast<std::int64_t>(kMaxGridLines)) return {};
    std::vector<GridLine> lines;
    lines.reserve(static_cast<std::size_t>(columns + rows));
    for (std::int64_t i = first_column; i <= last_column; ++i) {
        const float x = static_cast<float>(i) * view.zoom + view.offset_x;
        // Both ends are clamped, so a line straddling the clip edge keeps just its visible part.
        // With left = 10 a line at 9.5 becomes 10 to 10.5, and one with nothing left is dropped.
        // Dividing by the scale comes last, as all clipping is done in device pixels.
        const float x0 = std::clamp(x, left, right);
        const float x1 = std::clamp(x + 1, left, right);
        if (x1 - x0 > 0) lines.push_back({x0 / scale, top / scale, (x1 - x0) / scale, (bottom - top) / scale});
    }
    for (std::int64_t j = first_row; j <= last_row; ++j) {
        const float y = static_cast<float>(j) * view.zoom + view.offset_y;
        const float y0 = std::clamp(y, top, bottom);
        const float y1 = std::clamp(y + 1, top, bottom);
        if (y1 - y0 > 0) lines.push_back({left / scale, y0 / scale, (right - left) / scale, (y1 - y0) / scale});
    }
    return lines;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> display_to_source_pixel(std::uint32_t width, std::uint32_t height,
                                                                              std::uint8_t turns, std::uint32_t x,
                                                                              std::uint32_t y) {
    const std::uint8_t q = turns % 4;
    const bool sideways = q == 1 || q == 3;
    // A sideways turn swaps the displayed sides. This check must precede the switch, whose
    // unsigned subtractions would wrap for coordinates outside the image.
    if (x >= (sideways ? height : width) || y >= (sideways ? width : height)) return std::nullopt;
    switch (q) {
    // For a 4 × 3 source turned once, the display is 3 × 4 and its corner (0, 0) comes from source
    // (0, 2), the bottom-left pixel.
    case 1: return std::pair{y, height - 1 - x};
    case 2: return std::pair{width - 1 - x, height - 1 - y};
    case 3: return std::pair{width - 1 - y, x};
    default: return std::pair{x, y};
    }
}

std::optional<PixelSample> sample_pixel_at(const image::BgraImage& shown, std::uint32_t width, std::uint32_t height,
                                           std::uint8_t turns, const ImageViewTransform& view,
                                           const image::PixelRect& area, float pointer_x, float pointer_y,
                                           std::array<std::uint8_t, 3> backdrop) {
    if (!edges_fit(area) || area.width == 0 || area.height == 0) return std::nullopt;
    // The far edges are exclusive: with x = 0 and width = 100, a pointer at 99.5 is inside and one
    // at 100 is not.
    if (!std::isfinite(pointer_x) || !std::isfinite(pointer_y) || pointer_x < static_cast<float>(area.x) ||
        pointer_y < static_cast<float>(area.y) ||
        pointer_x >= static_cast<float>(area.x) + static_cast<float>(area.width) ||
        pointer_y >= static_cast<float>(area.y) + static_cast<float>(area.height))
        return std::nullopt;
    if (!std::isfinite(view.zoom) || view.zoom <= 0 || !std::isfinite(view.offset_x) || !std::isfinite(view.offset_y))
        return std::nullopt;
    const bool sideways = turns % 4 == 1 || turns % 4 == 3;
    const std::uint32_t display_width = sideways ? height : width;
    const std::uint32_t display_height = sideways ? width : height;
    // Inverts the view mapping. With offset 10 and zoom 4, a pointer at 21 gives 2.75, which
    // truncates to column 2.
    const float fx = (pointer_x - view.offset_x) / view.zoom;
    const float fy = (pointer_y - view.offset_y) / view.zoom;
    // Must come before the casts below, since converting a negative or too large float to an
    // unsigned integer is undefined.
    if (!std::isfinite(fx) || !std::isfinite(fy) || fx < 0 || fy < 0 || fx >= static_cast<float>(display_width) ||
        fy >= static_cast<float>(display_height))
        return std::nullopt;
    PixelSample sample;
    sample.display_x = static_cast<std::uint32_t>(fx);
    sample.display_y = static_cast<std::uint32_t>(fy);
    const auto source = display_to_source_pixel(width, height, turns, sample.display_x, sample.display_y);
    // The shown pixels must be the displayed image they claim to be.
    if (!source || shown.width != display_width || shown.height != display_height || !shown.has_consistent_size())
        return std::nullopt;
    std::tie(sample.source_x, sample.source_y) = *source;
    // Rows are packed with 4 bytes a pixel in B, G, R, A order. Widening before the multiplication
    // keeps the index from wrapping at 32 bits.
    const std::uint8_t* p =
        shown.pixels.data() + (static_cast<std::size_t>(sample.display_y) * shown.width + sample.display_x) * 4;
    // Straight alpha over the backdrop, rounded to the nearest.
    const auto over = [alpha = std::uint32_t{p[3]}](std::uint8_t value, std::uint8_t under) {
        return static_cast<std::uint8_t>((value * alpha + under * (255 - alpha) + 127) / 255);
    };
    sample.blue = over(p[0], backdrop[0]);
    sample.green = over(p[1], backdrop[1]);
    sample.red = over(p[2], backdrop[2]);
    return sample;
}

std::string format_color_hex(const PixelSample& sample) {
    // Red goes first although the pixels are stored blue first: red 255, green 128, blue 0 gives
    // #FF8000.
    return fmt::format("#{:02X}{:02X}{:02X}", sample.red, sample.green, sample.blue);
}

}  // namespace brivanta::viewer
