/*
 * Finds the work area near a point and the desktop's scale, for placing windows. Neither function
 * reports an error: unreadable monitors or settings give fixed defaults instead.
 */
#include "platform/monitor_metrics.hpp"

#include <algorithm>
#include <variant>

#include "platform/window_system.hpp"
#include "platform/xsettings.hpp"

namespace brivanta::platform {
namespace {

// Squared distance from the point to the rectangle, 0 inside it. For x = 1925 and a monitor
// covering 0 to 1919, dx is 6. The sums use 64 bits because the edges may not fit in 32.
std::int64_t distance_to(const PhysicalRect& rect, std::int32_t x, std::int32_t y) {
    const std::int64_t dx =
        std::max<std::int64_t>({rect.x - std::int64_t{x}, 0, std::int64_t{x} - (std::int64_t{rect.x} + rect.width - 1)});
    const std::int64_t dy =
        std::max<std::int64_t>({rect.y - std::int64_t{y}, 0, std::int64_t{y} - (std::int64_t{rect.y} + rect.height - 1)});
    return dx * dx + dy * dy;
}

// XSETTINGS gives the DPI in 1024ths.
constexpr double kDpiUnit = 1024.0;

}  // namespace

PhysicalRect monitor_work_area_at(std::int32_t x, std::int32_t y) {
    const PhysicalRect fallback{0, 0, 1280, 720};
    auto monitors = window_system().monitors();
    if (!monitors || monitors->empty()) return fallback;
    // On equal distances the monitor listed first wins.
    const auto nearest = std::min_element(monitors->begin(), monitors->end(), [&](const auto& a, const auto& b) {
        return distance_to(a.rect, x, y) < distance_to(b.rect, x, y);
    });
    const auto& area = nearest->work_area.width > 0 ? nearest->work_area : nearest->rect;
    return area.width > 0 && area.height > 0 ? area : fallback;
}

// The point is ignored, as one DPI covers the whole desktop.
double monitor_scale_at(std::int32_t, std::int32_t) {
    const auto settings = read_desktop_settings();
    if (!settings) return 1.0;
    const auto found = settings->find("Xft/DPI");
    if (found == settings->end()) return 1.0;
    const auto* dpi = std::get_if<std::int32_t>(&found->second);
    if (!dpi || *dpi <= 0) return 1.0;
    // For example, 147456 / 1024 is 144 DPI, and 144 / 96 gives a scale of 1.5.
    return *dpi / kDpiUnit / 96.0;
}

}  // namespace brivanta::platform
