#include "vector/pencil_samples.hpp"

#include <cmath>
#include <limits>

namespace brivanta::vector {

namespace {

// Rounds half away from zero, saturating at the i32 range; NaN becomes 0.
std::int32_t round_to_pixel(float value) {
    if (std::isnan(value)) return 0;
    const float rounded = std::round(value);
    if (rounded >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

void begin_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin, PointF position,
                       std::uint32_t time_ms) {
    (void)gather_pen_samples(cursor, client_origin, position, time_ms);
}

std::vector<PointF> gather_pen_samples(PenSampleCursor& cursor, std::optional<ScreenPoint> client_origin,
                                       PointF position, std::uint32_t time_ms) {
    const std::int32_t rx = round_to_pixel(position.x), ry = round_to_pixel(position.y);
    const PointF current{static_cast<float>(rx), static_cast<float>(ry)};
    if (!client_origin) {
        cursor.valid = false;
        return {current};
    }
    cursor = {true, client_origin->x + rx, client_origin->y + ry, time_ms};
    return {current};
}

}  // namespace brivanta::vector
