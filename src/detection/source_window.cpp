/*
 * Checks a recorded window target against the live window list before its controls are queried.
 * The recorded fields are tested first, without a call to the window system; then one listing
 * supplies identity, and last the geometry is compared twice. Invalid, vanished and moved targets
 * end with different texts, so callers can tell them apart.
 */
#include "detection/source_window.hpp"

#include <algorithm>
#include <string>

namespace brivanta::detection {
namespace {

core::Error source_error(std::string_view text) {
    return core::Error::untranslated(core::ErrorKind::bad_input, std::string(text));
}

// The sums use 64 bits because x + width can pass the 32-bit limit. Touching the far edge is
// allowed: x 1820 with width 100 fits a desktop 1920 wide, x 1821 does not.
bool region_fits_within(const core::Rect<std::int32_t>& region, const core::DesktopRect& desktop) {
    return region.width > 0 && region.height > 0 && region.x >= 0 && region.y >= 0 &&
           std::int64_t{region.x} + region.width <= std::int64_t{desktop.width} &&
           std::int64_t{region.y} + region.height <= std::int64_t{desktop.height};
}

}  // namespace

core::Result<void> verify_control_source_window(platform::WindowSystem& windows,
                                                const core::DesktopRect& desktop,
                                                const WindowTarget& target,
                                                std::uint32_t own_process) {
    if (desktop.width > INT32_MAX || desktop.height > INT32_MAX ||
        !region_fits_within(target.rect, desktop) || target.window == 0 ||
        target.process_id == 0 || target.thread_id == 0 || target.process_id == own_process)
        return std::unexpected(source_error(kSourceIdentityInvalidText));

    // One round trip reads every top-level window: the server cannot answer for one window
    // faster, and the answer is consistent in itself.
    BRIVANTA_TRY(auto live, windows.top_level_windows());
    const auto found = std::ranges::find(live, target.window, &platform::TopLevelWindow::id);
    // X11 window ids can be reused, so a matching id counts only with the same process and client.
    if (found == live.end() || !found->visible ||
        static_cast<std::uint32_t>(found->pid) != target.process_id ||
        found->client_id != target.thread_id)
        return std::unexpected(source_error(kSourceGoneText));

    // The outer edges must be unchanged, and so must the canvas rectangle taken from the visible
    // frame; either one differing counts as moved.
    const ScreenEdges raw = screen_edges(found->outer_rect);
    if (raw != target.window_rect) return std::unexpected(source_error(kSourceMovedText));
    const auto on_canvas = window_rect_on_canvas(desktop, visible_frame_bounds_or(*found, raw));
    if (!on_canvas || *on_canvas != target.rect) return std::unexpected(source_error(kSourceMovedText));
    return {};
}

std::optional<NativeChildChain> native_child_at_point(const core::DesktopRect&, const WindowTarget&,
                                                      core::Point<std::int32_t>, const ProbeBudget&) {
    return std::nullopt;
}

}  // namespace brivanta::detection
