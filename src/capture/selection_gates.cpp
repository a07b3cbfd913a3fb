/*
 * Decides from a plain set of view facts whether a rectangle may serve as the selection, and where
 * the hover panel goes. selection_snapshot_fits and candidate_matches both start from
 * selection_view_settled; the latter then puts its rectangle through resolve_candidate_selection,
 * so a match follows the same rules as a takeover. The panel works in image pixels until its
 * screen is found, then in logical units. Nothing is stored here, and a refusal is false or an
 * empty optional.
 */
#include "capture/selection_gates.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "grab/screen_layout.hpp"

namespace brivanta::capture {

namespace {

// A pointer coordinate rounded to the nearest pixel; none when it is not finite or leaves the
// 32-bit range.
std::optional<std::int64_t> round_coordinate(float value) {
    if (!std::isfinite(value)) return std::nullopt;
    // Widened to double because float cannot hold 2147483647; a float limit would become
    // 2147483648 and let that value through.
    const double rounded = std::round(static_cast<double>(value));
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(rounded);
}

bool holds(const image::PixelRect& rect, std::int64_t x, std::int64_t y) {
    // Added in 64 bits so a large origin plus size cannot wrap. With x 10 and width 5, columns 10
    // to 14 are inside and 15 is not.
    return rect.x <= x && x < std::int64_t{rect.x} + rect.width && rect.y <= y && y < std::int64_t{rect.y} + rect.height;
}

bool hovering_blocked(const SelectionGateView& view) {
    // Leaves out editor_idle, which the hover panel tests separately.
    return view.interaction_flags || view.interaction_mode != 2 || view.image_viewport_shown || view.hover_suppressed;
}

}  // namespace

bool selection_view_settled(const SelectionGateView& view) {
    return !view.interaction_flags && view.interaction_mode == 2 && !view.image_viewport_shown && view.editor_idle;
}

std::optional<image::PixelRect> resolve_candidate_selection(const SelectionGateView& view, std::uint32_t image_width,
                                                            std::uint32_t image_height,
                                                            std::optional<image::PixelRect> candidate, bool pointer_busy,
                                                            bool tool_busy) {
    if (pointer_busy || tool_busy || view.committed_selection || view.drag_anchor || view.pending_resize ||
        !view.editor_idle || !candidate || !core::fits_within(*candidate, image_width, image_height)) {
        return std::nullopt;
    }
    return candidate;
}

bool selection_snapshot_fits(const SelectionGateView& view) {
    return selection_view_settled(view) && view.selection &&
           core::fits_within(*view.selection, view.image_width, view.image_height);
}

bool candidate_matches(const SelectionGateView& view, const image::PixelRect& rect) {
    if (!selection_view_settled(view) || view.crop_edit_active) return false;
    const auto resolved =
        resolve_candidate_selection(view, view.image_width, view.image_height, rect, view.pointer_busy, view.tool_busy);
    return resolved && *resolved == rect;
}

std::optional<core::RectF> selection_hover_panel_rect(const SelectionGateView& view, const HoverPanelRequest& request) {
    const auto px = round_coordinate(request.document_point.x);
    const auto py = round_coordinate(request.document_point.y);
    if (!px || !py) return std::nullopt;
    if (!view.editor_idle || hovering_blocked(view) || !view.selection || !holds(*view.selection, *px, *py)) {
        return std::nullopt;
    }
    std::size_t index = request.default_screen;
    for (std::size_t i = 0; i < request.screens.size(); ++i) {
        if (holds(request.screens[i], *px, *py)) {
            // The first screen holding the point wins.
            index = i;
            break;
        }
    }
    if (index >= request.screens.size()) return std::nullopt;
    const auto& screen = request.screens[index];
    // A point in a gap between screens leaves the default index, which this check turns down.
    if (!core::fits_within(screen, view.image_width, view.image_height) || !holds(screen, *px, *py)) return std::nullopt;
    const auto logical =
        grab::physical_to_logical_rect(screen, request.logical_width, request.logical_height, request.scale);
    if (!logical) return std::nullopt;
    // Capping the size by the screen keeps the upper clamp bound from falling below the lower one.
    // On a screen 1920 wide at x 0, a pointer at 1850 puts the 180-wide panel at 1740.
    const float width = std::min(kSelectionHoverPanelWidth, logical->width);
    const float height = std::min(kSelectionHoverPanelHeight, logical->height);
    const float x = std::clamp(request.window_point.x, logical->x, logical->x + logical->width - width);
    const float y = std::clamp(request.window_point.y, logical->y, logical->y + logical->height - height);
    // A NaN window point passes through the clamp unchanged and is caught here.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return core::RectF{x, y, width, height};
}

}  // namespace brivanta::capture
