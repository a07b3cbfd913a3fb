#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// Four decisions of the capture view that tie its selection to the frozen desktop's screens:
// whether a candidate rectangle may be taken over as it is, whether the selection can serve as the
// cached selection snapshot, whether a rectangle is exactly what the view would select, and where
// the selection's hover panel opens. They read only the facts below, which the view fills in from
// its own state, so the hand-over and the view decide the same way.
namespace brivanta::capture {

struct SelectionGateView {
    // Any of the view's pointer-gesture, popup, menu and tool-interaction flags.
    bool interaction_flags = false;
    // 2 is the selection mode.
    std::uint8_t interaction_mode = 2;
    bool image_viewport_shown = false;
    // The annotation editor is idle (no gesture) and no text edit is open.
    bool editor_idle = true;
    // The one further flag that keeps the hover panel closed.
    bool hover_suppressed = false;
    bool crop_edit_active = false;
    // The view's own busy flags, as `candidate_matches` passes them on.
    bool pointer_busy = false;
    bool tool_busy = false;
    // A selection the user committed, a drag anchor and a pending resize each keep a candidate out.
    bool committed_selection = false;
    bool drag_anchor = false;
    bool pending_resize = false;
    // The current selection, in frozen-image pixels.
    std::optional<image::PixelRect> selection;
    // The frozen image.
    std::uint32_t image_width = 0;
    std::uint32_t image_height = 0;
};

// Nothing of the view is in motion or open: no interaction flag, selection mode, no image
// viewport, an idle editor.
bool selection_view_settled(const SelectionGateView& view);

// The candidate unchanged when nothing is busy, the view holds no committed selection, drag anchor
// or pending resize, the editor is idle, and the candidate lies inside the image; none otherwise.
std::optional<image::PixelRect> resolve_candidate_selection(const SelectionGateView& view, std::uint32_t image_width,
                                                            std::uint32_t image_height,
                                                            std::optional<image::PixelRect> candidate, bool pointer_busy,
                                                            bool tool_busy);

// The view is settled and its selection lies inside the frozen image.
bool selection_snapshot_fits(const SelectionGateView& view);

// The view is settled, no crop edit is active, and the rectangle resolves (with the view's busy
// flags) to exactly itself.
bool candidate_matches(const SelectionGateView& view, const image::PixelRect& rect);

// The largest hover panel, in logical pixels.
inline constexpr float kSelectionHoverPanelWidth = 180.0f;
inline constexpr float kSelectionHoverPanelHeight = 108.0f;

struct HoverPanelRequest {
    // The pointer in frozen-image pixels (the view's window-to-document mapping) and in logical
    // window coordinates.
    core::PointF document_point;
    core::PointF window_point;
    // The frozen screens in image pixels, and the screen that counts when none holds the point.
    std::span<const image::PixelRect> screens;
    std::size_t default_screen = 0;
    // The window's logical size and scale factor.
    float logical_width = 0;
    float logical_height = 0;
    float scale = 1;
};

// Where the selection's hover panel opens, in logical window coordinates: at most 180 × 108, at
// the pointer, pushed back inside the logical rectangle of the screen under the pointer. None when
// the pointer is not in the selection of an idle view that may hover, the screen under it does not
// lie inside the image or hold the point (half-open edges), or the screen has no logical form.
std::optional<core::RectF> selection_hover_panel_rect(const SelectionGateView& view, const HoverPanelRequest& request);

}  // namespace brivanta::capture
