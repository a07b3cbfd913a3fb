/*
 * Chooses the starting selection by precedence: a quick action's recipe first, then all screens,
 * then the current screen. A recipe decides alone, so one that yields no area leaves the choice to
 * the user and does not fall back to the options. Window rectangles are clipped to the desktop and
 * made relative to its corner.
 */
#include "capture_view/initial_area.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace brivanta::capture_view {

namespace {

image::PixelRect whole_desktop(const core::DesktopRect& desktop) { return {0, 0, desktop.width, desktop.height}; }

// The visible part of a window on the desktop, relative to the desktop.
std::optional<image::PixelRect> window_on_desktop(const core::DesktopRect& window, const core::DesktopRect& desktop) {
    // Computed in 64 bits, because a position plus a width can leave the 32-bit range. For a
    // desktop at x -1920, 3840 wide, a window at -2000, 500 wide, spans -1920 to -1500 and gives x
    // 0, width 420.
    const std::int64_t left = std::max<std::int64_t>(window.x, desktop.x);
    const std::int64_t top = std::max<std::int64_t>(window.y, desktop.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{window.x} + window.width, std::int64_t{desktop.x} + desktop.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{window.y} + window.height, std::int64_t{desktop.y} + desktop.height);
    // A window outside the desktop, or merely touching its edge, has no visible part.
    if (right <= left || bottom <= top) return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
    const std::int64_t x = left - desktop.x, y = top - desktop.y, w = right - left, h = bottom - top;
    if (x > kMax || y > kMax || w > kMax || h > kMax) return std::nullopt;
    return image::PixelRect{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), static_cast<std::uint32_t>(w),
                            static_cast<std::uint32_t>(h)};
}

}  // namespace

std::optional<image::PixelRect> initial_capture_area(const InitialAreaRequest& request) {
    if (request.recipe) {
        switch (request.recipe->source) {
            // The callback is tested first, since calling an empty std::function throws.
            case 1: return request.last_region ? request.last_region() : std::nullopt;
            case 2: return request.current_screen;
            case 3: return whole_desktop(request.desktop);
            case 4: return request.window ? window_on_desktop(*request.window, request.desktop) : std::nullopt;
            default: return std::nullopt;
        }
    }
    // Tested before fullscreen, so all screens wins when both options are set.
    if (request.all_screens) return whole_desktop(request.desktop);
    if (request.fullscreen) return request.current_screen;
    return std::nullopt;
}

}  // namespace brivanta::capture_view
