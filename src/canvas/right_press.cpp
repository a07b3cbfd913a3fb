/*
 * Picks the single step a right press should lead to from a set of facts, and carries out nothing
 * itself. The first matching condition wins, so the order of the tests is the priority: preview
 * and menus, then idle and hover, then tool and editor states, and last the context action.
 */
#include "canvas/right_press.hpp"

namespace brivanta::canvas {
namespace {

using annotation::Tool;

// The editor's context action at the pointer: cancel without an area, reselect outside it (or with
// the selection or edit tool), none inside it with a drawing tool.
RightPressStep context_action(const RightPressFacts& f) {
    if (!f.has_area) return RightPressStep::cancel;
    // An area not inside the canvas is reselected even when the pointer is within it.
    if (!f.area_inside_canvas || !f.pointer_inside_area || f.tool == Tool::Crop || f.tool == Tool::Edit)
        return RightPressStep::reselect;
    return RightPressStep::nothing;
}

}  // namespace

RightPressStep plan_right_press(const RightPressFacts& f) {
    if (f.finish_preview) return RightPressStep::nothing;
    if (f.hidden_toolbar_menu) return RightPressStep::close_hidden_menu;
    if (f.overlay_menu) return RightPressStep::close_overlay_menu;
    if (f.idle_without_tool) return RightPressStep::consume;
    if (f.hover_target) return RightPressStep::clear_hover;
    if (f.tool == Tool::SmartMosaic && f.desktop_capture)
        return f.area_drag ? RightPressStep::end_smart_mosaic : RightPressStep::smart_mosaic_to_edit;
    if (f.tool == Tool::Lasso) return f.lasso_pending ? RightPressStep::end_lasso : RightPressStep::lasso_to_edit;
    // Lasso, and smart mosaic on a desktop capture, are answered above this gate, so they respond
    // even while the editor is unsettled.
    if (!f.editor_settled) return RightPressStep::nothing;
    if (f.on_arrow_bend) return RightPressStep::straighten_arrow;
    if (f.pending_press || f.drawing_arrow) return RightPressStep::end_gesture;
    if (f.drawing_polyline || f.text_edit) return RightPressStep::ensure_output_ready;
    if (f.image_session) return RightPressStep::select_edit_tool;
    // Has to come before context_action, which would answer the Crop tool with reselect.
    if (f.toolbar_hidden && f.tool == Tool::Crop && f.editor_idle && f.has_area && f.pointer_inside_area)
        return RightPressStep::open_hidden_menu;
    return context_action(f);
}

}  // namespace brivanta::canvas
