/*
 * Turns a navigation key into a wheel turn aimed at the middle of the help panel: the key picks a
 * signed distance, which is then packed as a pixel event.
 */
#include "capture_window/help_scroll.hpp"

#include <algorithm>
#include <limits>

namespace brivanta::capture_window {

namespace {

// Also the smallest page: a panel 500 high pages by 420, one 100 high by 40.
constexpr float kLine = 40;

}  // namespace

std::optional<ui::ScrollWheelEvent> help_scroll_wheel(const ui::KeyDownEvent& key, const ui::Bounds& panel) {
    const auto& m = key.modifiers;
    // Shift is not tested, so Shift with an arrow key still scrolls.
    if (m.control || m.alt || m.platform || m.function) return std::nullopt;
    // A turn towards the user (positive) moves the list back to its start.
    const float page = std::max(kLine, panel.size.height - 2 * kLine);
    // Farther than any real list, yet a quarter of the largest float, so adding an offset to it
    // does not overflow.
    const float far = std::numeric_limits<float>::max() / 4;
    float delta = 0;
    if (key.key == "up") delta = kLine;
    else if (key.key == "down") delta = -kLine;
    else if (key.key == "pageup") delta = page;
    else if (key.key == "pagedown") delta = -page;
    else if (key.key == "home") delta = far;
    else if (key.key == "end") delta = -far;
    else return std::nullopt;
    ui::ScrollWheelEvent turn;
    turn.position = {panel.origin.x + panel.size.width / 2, panel.origin.y + panel.size.height / 2};
    turn.in_pixels = true;
    turn.delta = {0, delta};
    return turn;
}

}  // namespace brivanta::capture_window
