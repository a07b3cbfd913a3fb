/*
 * Holds the long editor's geometry as free functions without shared state: placing the image,
 * cutting it into tiles at halved resolutions, mapping the overview rail, and turning pointer
 * positions into spans and crops. Image coordinates are whole pixels and view coordinates are
 * floats, so much of the care goes into rounding, saturation and limits. Tile functions agree on
 * one tile size per level, which doubles in image pixels with each level.
 */
#include "long_capture/editor/long_editor_model.hpp"

#include <algorithm>
#include <cmath>

#include "core/fnv_hash.hpp"

namespace brivanta::long_capture {
namespace {

constexpr std::uint32_t kTileSide = 512;
constexpr std::uint32_t kTopLevel = 12;
// Floor for values used as divisors, so they cannot reach zero.
constexpr float kLeastRate = 0.000001f;

// The first test is written so that NaN also gives 0. Both limits are handled before the cast
// because converting an out-of-range float is undefined.
std::uint32_t saturate_u32(float v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0f) return UINT32_MAX;
    return static_cast<std::uint32_t>(v);
}

}  // namespace

// Centres content that fits with its margins, otherwise limits the origin. Content 100 in a canvas
// of 300 with margin 20 sits at 100; content 1000 may move between -720 and 20. Passing the first
// test is also what ensures `least` is below `most`, as std::clamp requires.
float clamp_or_centre_image_origin(float origin, float content_length, float canvas_start, float canvas_length,
                                   float margin) {
    if (canvas_length >= content_length + 2 * margin) return canvas_start + (canvas_length - content_length) / 2;
    const float least = canvas_start + canvas_length - margin - content_length;
    const float most = canvas_start + margin;
    return std::clamp(origin, least, most);
}

// Picks the coarsest level that still has enough pixels for the zoom: 0.3 gives log2(3.33) = 1.74,
// so level 1, half size. The small addend keeps exact powers such as 0.25 from falling to the
// level below through rounding. Zero, negative and NaN zooms give level 0.
std::uint32_t tile_level_for_zoom(float zoom) {
    if (!(zoom > 0) || zoom >= 1) return 0;
    const double level = std::floor(std::log2(1.0 / zoom) + 0.0001);
    return static_cast<std::uint32_t>(std::clamp(level, 0.0, static_cast<double>(kTopLevel)));
}

// The rectangle is in full-size image pixels and is cut at the image's edge. At level 1 a tile
// covers 1024, so column 1, row 0 of a 1500 × 800 image is x 1024, width 476, height 800.
// Positions are computed in 64 bits so large indices do not wrap.
std::optional<image::PixelRect> tile_rect(std::uint32_t level, std::uint32_t column, std::uint32_t row,
                                          std::uint32_t width, std::uint32_t height) {
    const std::uint64_t size = std::uint64_t{kTileSide} << std::min(level, kTopLevel);
    const std::uint64_t x = column * size;
    const std::uint64_t y = row * size;
    if (x >= width || y >= height) return std::nullopt;
    return image::PixelRect{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(size, width - x)),
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(size, height - y))};
}

std::pair<std::uint32_t, std::uint32_t> level_image_size(std::uint32_t level, std::uint32_t width,
                                                         std::uint32_t height) {
    const std::uint64_t d = std::uint64_t{1} << std::min(level, 31u);
    // Rounds up so a partial last pixel is kept: 1001 at level 1 becomes 501. No side falls below
    // 1.
    const auto side = [d](std::uint32_t v) { return std::max<std::uint32_t>(1, static_cast<std::uint32_t>((v + d - 1) / d)); };
    return {side(width), side(height)};
}

// The end indices are exclusive: at level 0, x 500 with width 100 gives columns 0 up to but not
// including 2.
TileRange tile_range_for_rect(std::uint32_t level, const image::PixelRect& rect) {
    const std::uint64_t size = std::uint64_t{kTileSide} << std::min(level, kTopLevel);
    const auto up = [size](std::uint64_t v) { return static_cast<std::uint32_t>((v + size - 1) / size); };
    return {static_cast<std::uint32_t>(rect.x / size), up(std::uint64_t{rect.x} + rect.width),
            static_cast<std::uint32_t>(rect.y / size), up(std::uint64_t{rect.y} + rect.height)};
}

// Combines the strips that overlap the rectangle, in list order, with offsets relative to it, so a
// strip and a rectangle moved together keep the same key. Frames count by address, not by pixels:
// equal pictures in two frames differ, and a key is meaningful only while its frames are alive.
std::uint64_t tile_content_key(const std::vector<long_clip::LongStrip>& strips, const image::PixelRect& rect) {
    std::uint64_t hash = core::fnv1a_64_of(rect.width);
    hash = core::fnv1a_64_of(rect.height, hash);
    const std::int64_t right = std::int64_t{rect.x} + rect.width;
    const std::int64_t bottom = std::int64_t{rect.y} + rect.height;
    for (const long_clip::LongStrip& strip : strips) {
        const std::int64_t x0 = strip.dest_x, y0 = strip.dest_y;
        const std::int64_t x1 = x0 + strip.source.width, y1 = y0 + strip.source.height;
        // Strips that merely touch the rectangle's edge are skipped.
        if (x1 <= rect.x || x0 >= right || y1 <= rect.y || y0 >= bottom) continue;
        hash = core::fnv1a_64_of(reinterpret_cast<std::uintptr_t>(strip.frame.get()), hash);
        for (const std::uint32_t v : {strip.source.x, strip.source.y, strip.source.width, strip.source.height})
            hash = core::fnv1a_64_of(v, hash);
        hash = core::fnv1a_64_of(x0 - rect.x, hash);
        hash = core::fnv1a_64_of(y0 - rect.y, hash);
    }
    return hash;
}

// Example: a 10000 × 1000 image on a 500 × 100 rail, showing 1000 from 4500. The scale is 0.1, the
// indicator is 100 long and the range 9000. The content is shifted by (1000 - 500) × 4500 / 9000 =
// 250, so the indicator stands at 450 - 250 = 200, halfway along its free 400.
RailMapping rail_mapping(std::uint32_t along_length, std::uint32_t cross_length, float rail_along, float rail_cross,
                         float visible_start, float visible_length) {
    RailMapping m;
    const float length = static_cast<float>(along_length);
    m.rail_scale = std::clamp(rail_cross / static_cast<float>(std::max<std::uint32_t>(cross_length, 1)), kLeastRate, 1.0f);
    const float visible = std::clamp(visible_length, 0.0f, length);
    const float range = std::max(length - visible, 0.0f);
    const float position = std::clamp(visible_start, 0.0f, range);
    m.indicator_length = visible * m.rail_scale;
    // With the whole image on the rail nothing needs shifting. The range test also guards the
    // divisions in the other branch.
    if (rail_along >= length * m.rail_scale || range <= 0) {
        m.content_offset = 0;
        m.indicator_rate = m.rail_scale;
    } else {
        m.content_offset = (length * m.rail_scale - rail_along) * position / range;
        m.indicator_rate = (rail_along - m.indicator_length) / range;
    }
    m.indicator_position = position * m.rail_scale - m.content_offset;
    return m;
}

// Inverse of the indicator's motion: in the example of rail_mapping the rate is 400 / 9000, so 20
// on the rail is 450 image pixels. The floor keeps the division finite when the indicator fills
// the rail.
std::pair<float, float> rail_delta_to_image(const RailMapping& mapping, float movement) {
    const float rate = std::max(mapping.indicator_rate, kLeastRate);
    return {movement / rate, rate};
}

// The positions may come in either order: 10.6 and 3.2 with limit 8 give 3 to 8. A span that
// rounds to nothing gives none, and so does a NaN on either side, as both ends then become equal.
std::optional<std::pair<std::uint32_t, std::uint32_t>> span_from_positions(float a, float b, std::uint32_t limit) {
    if (std::isnan(a)) a = b;
    const float limit_f = static_cast<float>(limit);
    const float low = std::clamp(std::round(std::min(a, b)), 0.0f, limit_f);
    const float high = std::clamp(std::round(std::max(a, b)), 0.0f, limit_f);
    // Limits again in integers: above 2^24 a float cannot hold each whole number, so `limit_f` may
    // lie above `limit`.
    const std::uint32_t start = std::min(saturate_u32(low), limit);
    const std::uint32_t end = std::min(saturate_u32(high), limit);
    if (start < end) return std::pair{start, end};
    return std::nullopt;
}

// `amount` is a position measured from the left or top, also for the right and bottom edges: with
// width 100, 30 keeps 30..100 from the left edge but 0..30 from the right. At least one pixel
// remains. `width` and `height` must not be 0, as `width - 1` would wrap.
image::PixelRect crop_rect_from_edge(std::uint32_t width, std::uint32_t height, ImageEdge edge, float amount) {
    const std::uint32_t n = saturate_u32(std::round(amount));
    image::PixelRect kept{0, 0, width, height};
    switch (edge) {
        case ImageEdge::left:
            kept.x = std::min(n, width - 1);
            kept.width = width - kept.x;
            break;
        case ImageEdge::top:
            kept.y = std::min(n, height - 1);
            kept.height = height - kept.y;
            break;
        case ImageEdge::right:
            kept.width = std::clamp<std::uint32_t>(n, 1, width);
            break;
        case ImageEdge::bottom:
            kept.height = std::clamp<std::uint32_t>(n, 1, height);
            break;
    }
    return kept;
}

// The size is in logical pixels, so the document's pixels are divided by the scale. A vertical
// document 1200 wide at scale 2 on the default display asks for 600 + 184 = 784, which the minimum
// raises to 860; the height is 0.86 × 900 = 774. The minimums apply last and win even on a smaller
// display.
std::pair<float, float> long_editor_window_size(const long_clip::LongDocument& document,
                                                std::optional<std::pair<float, float>> display, float scale) {
    const auto [w, h] = display.value_or(std::pair{1440.0f, 900.0f});
    const float s = std::max(scale, 1.0f);
    if (!document.horizontal)
        return {std::max(std::min(0.86f * w, static_cast<float>(document.width) / s + 56 + 128), 860.0f), std::max(0.86f * h, 520.0f)};
    return {std::max(0.86f * w, 860.0f),
            std::max(std::min(0.86f * h, static_cast<float>(document.height) / s + 56 + 48 + 32 + 128), 520.0f)};
}

}  // namespace brivanta::long_capture
