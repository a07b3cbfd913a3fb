/*
 * Checks the decision a right press leads to, as a plain function from facts to one step, with no
 * view or host involved. Each case copies a common base, changes a few facts and compares the
 * planned step. Because several facts can hold at once, the table also fixes which of them wins.
 */
#include <gtest/gtest.h>

#include <functional>

#include "capture_view/right_press.hpp"

namespace brivanta::capture_view {
namespace {

using annotation::Tool;
using S = RightPressStep;

// The base leaves the other facts at their defaults, and the cases rely on these: the area inside
// the canvas, the editor idle and a desktop capture are true until a case turns them off.
TEST(RightPress, StepsBackFromWhatIsOpenOrBeingDrawn) {
    // A Rectangle tool over an area, the pointer inside it.
    RightPressFacts base;
    // With these three facts the plan is to do nothing, so a case that expects another step shows
    // that its own change caused it.
    base.tool = Tool::Rectangle;
    base.has_area = true;
    base.pointer_inside_area = true;
    struct Case {
        const char* what;
        std::function<void(RightPressFacts&)> change;
        RightPressStep step;
    };
    // Cases that set two competing facts fix their priority. A previewed finish frame wins over an
    // open hidden-toolbar menu, that menu wins over an overlay menu, and the bend of the focused
    // arrow wins over a pending press. Reordering the checks in the plan can break these cases
    // while those with a single fact still pass.
    const Case cases[] = {
        {"inside the area with a drawing tool", [](auto&) {}, S::nothing},
        {"outside the area with a drawing tool", [](auto& f) { f.pointer_inside_area = false; }, S::reselect},
        {"area leaving the canvas", [](auto& f) { f.area_inside_canvas = false; }, S::reselect},
        {"no area", [](auto& f) { f.has_area = false; }, S::cancel},
        {"edit tool inside the area", [](auto& f) { f.tool = Tool::Edit; }, S::reselect},
        {"selection tool inside the area", [](auto& f) { f.tool = Tool::Crop; }, S::reselect},
        {"selection tool inside the area, toolbar hidden: the hidden-toolbar menu",
         [](auto& f) { f.tool = Tool::Crop, f.toolbar_hidden = true; }, S::open_hidden_menu},
        {"toolbar hidden, editor busy", [](auto& f) { f.tool = Tool::Crop, f.toolbar_hidden = true, f.editor_idle = false; },
         S::reselect},
        {"selection tool outside the area", [](auto& f) { f.tool = Tool::Crop, f.pointer_inside_area = false; },
         S::reselect},
        {"finish frame previewed", [](auto& f) { f.finish_preview = true, f.hidden_toolbar_menu = true; }, S::nothing},
        {"hidden-toolbar menu open", [](auto& f) { f.hidden_toolbar_menu = true, f.overlay_menu = true; },
         S::close_hidden_menu},
        {"overlay menu shown", [](auto& f) { f.overlay_menu = true; }, S::close_overlay_menu},
        {"idle without a tool", [](auto& f) { f.idle_without_tool = true; }, S::consume},
        {"window hovered", [](auto& f) { f.hover_target = true; }, S::clear_hover},
        {"smart mosaic", [](auto& f) { f.tool = Tool::SmartMosaic; }, S::smart_mosaic_to_edit},
        {"smart mosaic area drag", [](auto& f) { f.tool = Tool::SmartMosaic, f.area_drag = true; },
         S::end_smart_mosaic},
        {"smart mosaic in the image editor", [](auto& f) { f.tool = Tool::SmartMosaic, f.desktop_capture = false; },
         S::nothing},
        {"lasso without a lasso in progress", [](auto& f) { f.tool = Tool::Lasso; }, S::lasso_to_edit},
        {"lasso being drawn", [](auto& f) { f.tool = Tool::Lasso, f.lasso_pending = true; }, S::end_lasso},
        {"on the focused arrow's bend", [](auto& f) { f.on_arrow_bend = true, f.pending_press = true; },
         S::straighten_arrow},
        {"pending press", [](auto& f) { f.pending_press = true; }, S::end_gesture},
        {"arrow being drawn", [](auto& f) { f.tool = Tool::Arrow, f.drawing_arrow = true; }, S::end_gesture},
        {"polyline being drawn", [](auto& f) { f.tool = Tool::Polyline, f.drawing_polyline = true; },
         S::ensure_output_ready},
        {"open text edit", [](auto& f) { f.text_edit = true; }, S::ensure_output_ready},
        {"image editor", [](auto& f) { f.image_session = true; }, S::select_edit_tool},
        {"editor in another gesture", [](auto& f) { f.editor_settled = false; }, S::nothing},
    };
    // The facts are copied for each case, so no change leaks into the next one. EXPECT keeps the
    // loop going after a mismatch, and the streamed text names the case that failed.
    for (const auto& c : cases) {
        auto f = base;
        c.change(f);
        EXPECT_EQ(plan_right_press(f), c.step) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::capture_view
