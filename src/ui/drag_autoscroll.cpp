/*
 * Turns one frame of a selection drag into a new scroll offset. Unusable input returns the old
 * offset; otherwise the pointer's place gives a signed strength, which time and speed turn into a
 * step clamped to the scroll range. No state is kept between calls.
 */
#include "ui/drag_autoscroll.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::ui {

namespace {

constexpr double kEdgeBand = 24;
constexpr double kPointsPerSecond = 720;
constexpr double kLongestStep = 0.05;

}  // namespace

AutoscrollStep drag_autoscroll(float top, float bottom, float offset, float overflow, float pointer_y, double elapsed) {
    const AutoscrollStep still{false, offset};
    if (!std::isfinite(top) || !std::isfinite(bottom) || !std::isfinite(offset) || !std::isfinite(overflow) ||
        !std::isfinite(pointer_y) || !std::isfinite(elapsed) || !(top < bottom) || !(elapsed > 0) || overflow < 0 ||
        offset > 0 || offset < -overflow)
        return still;
    // A viewport under 48 points gets bands of half its height, so the two never overlap.
    const double band = std::min((double{bottom} - top) * 0.5, kEdgeBand);
    double strength = 0;
    if (pointer_y < top + band) {
        // With a 24-point band, a pointer 12 points below the top gives 0.5, and 0.02 s then moves
        // the offset 7.2 points towards 0.
        strength = std::min((top + band - pointer_y) / band, 1.0);
    } else if (pointer_y > bottom - band) {
        strength = -std::min((pointer_y - (bottom - band)) / band, 1.0);
    } else {
        return still;
    }
    const double step = std::min(elapsed, kLongestStep) * strength * kPointsPerSecond;
    const double wanted = std::min(0.0, std::max(-double{overflow}, double{offset} + step));
    float next = static_cast<float>(wanted);
    // Rounding to single precision must not carry the text farther than the step allows.
    if (std::abs(double{next} - offset) > std::abs(step)) next = std::nextafter(next, offset);
    return {next != offset, next};
}

}  // namespace brivanta::ui
