#include "render/output_projection.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace brivanta::output_projection {

namespace {

float clamp_edge(float value, std::uint32_t limit) {
    return std::clamp(value, 0.0f, static_cast<float>(limit));
}

// The colour of canvas pixel (x, y): the last tile (then the base image) holding it wins.
const std::uint8_t* sample(const raster::TileSet& source, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* found = nullptr;
    const auto probe = [&](const raster::Tile& tile) {
        const PixelRect& r = tile.rect;
        if (x < r.x || y < r.y || x - r.x >= r.width || y - r.y >= r.height) return;
        if (tile.pixels.size() < r.area() * 4) return;
        found = tile.pixels.data() + ((static_cast<std::size_t>(y - r.y) * r.width) + (x - r.x)) * 4;
    };
    for (const raster::Tile& tile : source.tiles) probe(tile);
    if (source.base) probe(*source.base);
    return found;
}

}  // namespace

core::Result<BgraImage> new_output_projection(const OutputProjection& projection,
                                              const raster::TileSet& source) {
    const std::uint64_t count =
        static_cast<std::uint64_t>(projection.output_width) * projection.output_height;
    if (count >= (std::uint64_t{1} << 62))
        return raster::render_error(core::ErrorKind::budget, "导出像素大小溢出");
    BgraImage out;
    try {
        out.pixels.resize(static_cast<std::size_t>(count) * 4);
    } catch (const std::bad_alloc&) {
        return raster::render_error(core::ErrorKind::budget, "导出图像内存不足");
    }
    out.width = projection.output_width;
    out.height = projection.output_height;
    const raster::BgraColour background = source.background.value_or(raster::BgraColour{0, 0, 0, 255});
    // Sample columns are the same for every row: compute them once.
    std::vector<float> sample_x(projection.output_width);
    for (std::uint32_t i = 0; i < projection.output_width; ++i)
        sample_x[i] = std::floor((static_cast<float>(i) + 0.5f + projection.offset_x) / projection.scale_x +
                                 static_cast<float>(projection.source.x));
    std::uint8_t* to = out.pixels.data();
    for (std::uint32_t j = 0; j < projection.output_height; ++j) {
        const float sy = std::floor((static_cast<float>(j) + 0.5f + projection.offset_y) / projection.scale_y +
                                    static_cast<float>(projection.source.y));
        const bool row_valid = std::isfinite(sy) && sy >= 0.0f && sy < 4294967296.0f;
        for (std::uint32_t i = 0; i < projection.output_width; ++i, to += 4) {
            const float sx = sample_x[i];
            const std::uint8_t* colour = nullptr;
            if (row_valid && std::isfinite(sx) && sx >= 0.0f && sx < 4294967296.0f)
                colour = sample(source, static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy));
            std::memcpy(to, colour ? colour : background.data(), 4);
        }
    }
    return out;
}

std::optional<PixelRect> project_rect_to_output(const OutputProjection& projection,
                                                const RectF& rect, float margin) {
    const float dx = (rect.x - static_cast<float>(projection.source.x)) * projection.scale_x;
    const float dy = (rect.y - static_cast<float>(projection.source.y)) * projection.scale_y;
    const float left = clamp_edge(std::floor(dx - projection.offset_x - margin), projection.output_width);
    const float top = clamp_edge(std::floor(dy - projection.offset_y - margin), projection.output_height);
    const float right = clamp_edge(
        std::ceil(projection.scale_x * rect.width + dx - projection.offset_x + margin),
        projection.output_width);
    const float bottom = clamp_edge(
        std::ceil(projection.scale_y * rect.height + dy - projection.offset_y + margin),
        projection.output_height);
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    return PixelRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                     static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace brivanta::output_projection
