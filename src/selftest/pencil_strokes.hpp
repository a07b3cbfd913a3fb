#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.hpp"

// The synthetic pointer strokes of the pencil quality self-test. Every run sees exactly the same
// input: the points come from integer indices in index order, in 32-bit float arithmetic (the
// index converted to float first), rounding halves away from zero.
namespace brivanta::selftest {

using core::PointF;
using Stroke = std::vector<PointF>;

// (x, 0) for x = 0 … 160, then (160, y) for y = 1 … 130: 291 points with one corner at (160, 0).
Stroke right_angle_stroke();
// (0.8 i, +0.8) for even i and (0.8 i, −0.8) for odd i, i in [0, 400).
Stroke jitter_stroke();
// (145 cos(π i / 239), 90 sin(π i / 239)), i in [0, 240).
Stroke arc_stroke();
// (round(145 cos(π i / 239) + 155), round(75 sin(π i / 239))), i in [0, 240).
Stroke pixel_arc_stroke();
// (i, round(0.27 i)), i in [0, 320).
Stroke pixel_slope_stroke();
// (i, round(slope · i + offset)), i in [0, 320).
Stroke pixel_line_stroke(float slope, float offset);
// (0.5 i, 70 sin(0.03 i) + 0.4) for even i and (0.5 i, 70 sin(0.03 i) − 0.4) for odd i, i in [0,
// 6000).
Stroke sine_stroke();
// (0, 0), (160, 130), (320, 0).
Stroke sharp_corner_stroke();
// (0, 0), (130, 0), (130, 72), (220, 0), (310, 72).
Stroke fold_back_stroke();

// The pointer path of the pencil continuity scenario: for each index i from `first` to `last`
// (inclusive; none when `last` < `first`), the point (base x + 360 + 15 cos a, base y + 320 +
// 30 sin a) with a = i / 300 × 2π, rounded and clamped to the unsigned 32-bit range, appended to
// `out`. Indices 0 to 300 give one closed turn of an ellipse, the last point equal to the first.
void pencil_ellipse_path(std::uint32_t base_x, std::uint32_t base_y, std::int32_t first, std::int32_t last,
                         std::vector<core::Point<std::uint32_t>>& out);

// Every point moved by `offset`.
Stroke translate_stroke(const Stroke& stroke, PointF offset);

// Every point moved by (dx, dy), and 35 further down in detail row 2 (the jitter row), which
// would otherwise straddle its row's top edge.
Stroke place_detail_stroke(const Stroke& stroke, std::uint32_t row, float dx, float dy);

} // namespace brivanta::selftest
