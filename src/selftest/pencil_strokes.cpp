/*
 * Builds the test strokes from integer indices and constants, with no random source, so results
 * can be compared between runs. Most shapes pass a formula to one shared generator, while those
 * with exact corners list their points directly. Two helpers then shift a finished stroke into
 * place on a sheet, returning a copy and leaving the source as it was.
 */
#include "selftest/pencil_strokes.hpp"

#include <cmath>
#include <numbers>

namespace brivanta::selftest {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Calls `point` with 0 … end − 1 in order. `end` must not be negative, as the cast would turn it
// into a huge reservation.
template <typename Point> Stroke generate(int end, Point point) {
    Stroke stroke;
    stroke.reserve(static_cast<std::size_t>(end));
    for (int i = 0; i < end; ++i)
        stroke.push_back(point(static_cast<float>(i)));
    return stroke;
}

// A jitter of ±amplitude, + at even indices.
float alternating(float i, float amplitude) {
    return std::fmod(i, 2.0f) == 0.0f ? amplitude : -amplitude;
}

// Rounded half away from zero, then clamped to 0 … 4,294,967,295 (a float cannot hold the upper
// limit exactly, so the comparison is made in double).
std::uint32_t round_to_u32(float value) {
    const double rounded = static_cast<double>(std::round(value));
    // The negated test also sends NaN to 0, and together with the upper check it keeps the cast in
    // range, outside which it would be undefined.
    if (!(rounded > 0.0)) return 0;
    if (rounded >= 4'294'967'295.0) return 4'294'967'295u;
    return static_cast<std::uint32_t>(rounded);
}

} // namespace

Stroke right_angle_stroke() {
    Stroke stroke;
    stroke.reserve(291);
    for (int x = 0; x <= 160; ++x)
        stroke.push_back({static_cast<float>(x), 0.0f});
    // Starts at 1 because the first loop already placed the corner (160, 0); starting at 0 would
    // duplicate it.
    for (int y = 1; y <= 130; ++y)
        stroke.push_back({160.0f, static_cast<float>(y)});
    return stroke;
}

Stroke jitter_stroke() {
    return generate(400, [](float i) { return PointF{0.8f * i, alternating(i, 0.8f)}; });
}

Stroke arc_stroke() {
    return generate(240, [](float i) {
        // Dividing by 239, the last index, makes the final sample reach π, so the arc ends level
        // with its start.
        const float angle = kPi * i / 239.0f;
        return PointF{145.0f * std::cos(angle), 90.0f * std::sin(angle)};
    });
}

Stroke pixel_arc_stroke() {
    return generate(240, [](float i) {
        const float angle = kPi * i / 239.0f;
        // Adding 155 moves x from −145 … 145 to 10 … 300.
        return PointF{std::round(145.0f * std::cos(angle) + 155.0f),
                      std::round(75.0f * std::sin(angle))};
    });
}

Stroke pixel_slope_stroke() { return pixel_line_stroke(0.27f, 0.0f); }

Stroke pixel_line_stroke(float slope, float offset) {
    // At slope 0.27 and offset 0, indices 1, 2 and 6 give 0.27, 0.54 and 1.62, rounded to 0, 1 and
    // 2: the staircase that smoothing has to remove.
    return generate(320, [=](float i) { return PointF{i, std::round(slope * i + offset)}; });
}

Stroke sine_stroke() {
    return generate(6000, [](float i) {
        return PointF{0.5f * i, 70.0f * std::sin(0.03f * i) + alternating(i, 0.4f)};
    });
}

Stroke sharp_corner_stroke() { return {{0, 0}, {160, 130}, {320, 0}}; }

Stroke fold_back_stroke() { return {{0, 0}, {130, 0}, {130, 72}, {220, 0}, {310, 72}}; }

void pencil_ellipse_path(std::uint32_t base_x, std::uint32_t base_y, std::int32_t first, std::int32_t last,
                         std::vector<core::Point<std::uint32_t>>& out) {
    // One turn per 300 steps; the constant is 2π as the scenario has always written it in floats.
    for (std::int64_t i = first; i <= last; ++i) {
        const float angle = static_cast<float>(i) / 300.0f * 6.2831855f;
        const float x = static_cast<float>(base_x) + 360.0f + 15.0f * std::cos(angle);
        const float y = static_cast<float>(base_y) + 320.0f + 30.0f * std::sin(angle);
        out.push_back({round_to_u32(x), round_to_u32(y)});
    }
}

Stroke translate_stroke(const Stroke& stroke, PointF offset) {
    Stroke moved;
    moved.reserve(stroke.size());
    for (const PointF& p : stroke)
        moved.push_back({p.x + offset.x, p.y + offset.y});
    return moved;
}

Stroke place_detail_stroke(const Stroke& stroke, std::uint32_t row, float dx, float dy) {
    // Rows count from 0. In row 2 the sheet passes dy = 477, so the jitter runs around y = 512.
    return translate_stroke(stroke, {dx, dy + (row == 2 ? 35.0f : 0.0f)});
}

} // namespace brivanta::selftest
