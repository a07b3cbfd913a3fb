#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "render/raster.hpp"

namespace brivanta::geometry {

using render::PixelRect;

// Document or canvas coordinates in pixels, y growing downwards.
struct PointF {
    float x = 0.0f;
    float y = 0.0f;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const RectF&, const RectF&) = default;
};

// Running minimum and maximum of points that skips NaN coordinates.
struct BoundsAccumulator {
    float min_x = std::numeric_limits<float>::quiet_NaN();
    float min_y = std::numeric_limits<float>::quiet_NaN();
    float max_x = std::numeric_limits<float>::quiet_NaN();
    float max_y = std::numeric_limits<float>::quiet_NaN();

    // Inline: path bounds run it for every point each time a layer is painted.
    void extend(PointF p) {
        min_x = skipping_nan(min_x, p.x, [](float a, float b) { return std::min(a, b); });
        min_y = skipping_nan(min_y, p.y, [](float a, float b) { return std::min(a, b); });
        max_x = skipping_nan(max_x, p.x, [](float a, float b) { return std::max(a, b); });
        max_y = skipping_nan(max_y, p.y, [](float a, float b) { return std::max(a, b); });
    }
    RectF rect() const { return {min_x, min_y, max_x - min_x, max_y - min_y}; }

private:
    template <class Pick>
    static float skipping_nan(float a, float b, Pick pick) {
        return std::isnan(a) ? b : (std::isnan(b) ? a : pick(a, b));
    }
};

// The area of a mosaic or blur object in its rectangle form, as the document model builds it.
struct EffectShape {
    RectF bounds;  // unrotated
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float cosine = 1.0f;
    float negated_sine = 0.0f;
    float radius = 0.0f;  // clamped to 0 … half the smaller side
    bool quarter_turn = true;
    std::uint8_t quarter = 0;  // 0-3 for 0, 90, 180, 270 degrees
};

// The normalised rectangle between two corners after clamping every coordinate into
// 0 … width and 0 … height; degenerate results have a zero side.
PixelRect rect_from_corners_clamped(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                    std::int32_t y1, std::int32_t width, std::int32_t height);

// Bounds of a point set; NaN coordinates are ignored, and a set without a finite smallest x
// (an empty one in particular) gives (0, 0, 0, 0).
RectF points_bounds(std::span<const PointF> points);
RectF quad_bounds(const PointF (&corners)[4]);

// The pixels of `canvas` (any rectangle of canvas pixels) that a float rectangle touches: floor
// of the near edges, ceiling of the far ones; none when it misses.
std::optional<PixelRect> pixel_rect_in_canvas(const RectF& rect, const PixelRect& canvas);

// Whether a point lies within `tolerance` of the (rotated, possibly rounded) effect shape.
bool effect_shape_contains(const EffectShape& shape, float px, float py, float tolerance);

// One byte per pixel of `rect`, row by row: 1 where the shape contains the pixel's centre
// (x + 0.5, y + 0.5) with tolerance 0, else 0.
std::vector<std::uint8_t> effect_shape_pixel_mask(const EffectShape& shape, const PixelRect& rect);

// Whether every point of `moved` is the point of `cached` shifted by (dx, dy), within a
// tolerance that grows with the coordinates' magnitude.
bool points_are_translation(std::span<const PointF> cached, std::span<const PointF> moved,
                            float dx, float dy);

}  // namespace brivanta::geometry
