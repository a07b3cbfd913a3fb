/*
 * Small helpers without state of their own, which act through the callbacks, flag or painter the
 * caller passes in.
 */
#include "toolbar/editor_window_handlers.hpp"

#include <algorithm>
#include <array>

namespace brivanta::toolbar {

bool is_recording_delay(std::uint32_t seconds) {
    constexpr std::array<std::uint32_t, 6> kDelays{0, 1, 2, 3, 5, 10};
    return std::find(kDelays.begin(), kDelays.end(), seconds) != kDelays.end();
}

void choose_recording_delay(std::uint32_t seconds, const RecordingDelayHost& host) {
    // An unlisted delay does nothing, not even close the menu. Otherwise the value is set before
    // saving so that the save can include it, and any callback may be empty.
    if (!is_recording_delay(seconds)) return;
    if (host.set_delay) host.set_delay(seconds);
    if (host.save_options) host.save_options();
    if (host.close_menu) host.close_menu();
    if (host.render) host.render();
}

bool release_space(const ui::KeyUpEvent& key, bool& space_held) {
    // Releasing Space while the flag is already clear gives false, which spares a redraw.
    if (key.key != "space" || !space_held) return false;
    space_held = false;
    return true;
}

void paint_corner_marker(const ui::Bounds& bounds, std::uint32_t rgb, ui::Painter& painter) {
    const float x = bounds.left(), y = bounds.top();
    ui::Path triangle;
    // The right angle lies at (x + 4, y + 4).
    triangle.move_to({x + 4, y}).line_to({x + 4, y + 4}).line_to({x, y + 4}).close();
    auto colour = ui::rgb(rgb);
    colour.a = 128;
    painter.fill_path(triangle, colour);
}

}  // namespace brivanta::toolbar
