#include <gtest/gtest.h>

#include <variant>

#include "annotation/lasso_mask.hpp"
#include "capture_view/activation_change.hpp"
#include "capture_view/capture_pointer.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;
using testing::RecordingHost;
using P = core::Point<std::int32_t>;

// Losing the foreground in the middle of an area drag puts the area back as it was (no history
// step), keeps the pending lasso, and ends the press and a toolbar drag.
TEST(ActivationChange, LosingTheForegroundEndsAnAreaDrag) {
    auto view = pattern_view(PixelRect{20, 10, 30, 20});
    view.editing.hold_lasso_outline(annotation::build_lasso_mask(std::vector<core::PointF>{{22, 12}, {40, 12}, {22, 25}}));
    RecordingHost host;
    capture_view_pointer_down(view, {{50, 20}, ui::MouseButton::left, 1, {}}, host);  // the right edge
    capture_view_pointer_move(view, {70, 20}, false);
    ASSERT_TRUE(std::holds_alternative<annotation::AreaDragGesture>(view.editing.editor().gesture));
    view.input_holds.set_toolbar_drag(true);
    const auto steps = view.editing.editor().document.undo_stack.size();

    EXPECT_TRUE(capture_view_activation_changed(view, true, false, host));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture));
    EXPECT_EQ(selection_rect(view), (PixelRect{20, 10, 30, 20}));
    EXPECT_EQ(view.editing.editor().document.undo_stack.size(), steps);
    EXPECT_TRUE(view.editing.editor().lasso_result);
    EXPECT_FALSE(view.pointer_press.active());
    EXPECT_EQ(host.toolbar_drags_ended, 1);
    EXPECT_FALSE(view.input_holds.toolbar_dragged());
    // The release that comes back later finds nothing to finish.
    capture_view_pointer_up(view, {{70, 20}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(selection_rect(view), (PixelRect{20, 10, 30, 20}));
}

// The hover target goes with the foreground; while a refresh runs, or while the window keeps the
// foreground, nothing changes.
TEST(ActivationChange, TheHoverTargetGoesOnlyWhenTheForegroundIsLost) {
    RecordingHost host;
    auto view = pattern_view();
    view.selection.set_hover_target(PixelRect{0, 0, 10, 10});
    EXPECT_FALSE(capture_view_activation_changed(view, true, true, host));
    EXPECT_FALSE(capture_view_activation_changed(view, false, false, host));
    view.jobs.start_refresh(RefreshJob{});
    EXPECT_FALSE(capture_view_activation_changed(view, true, false, host));
    EXPECT_TRUE(view.selection.hover_target());
    view.jobs.end_refresh();
    EXPECT_TRUE(capture_view_activation_changed(view, true, false, host));
    EXPECT_FALSE(view.selection.hover_target());
}

}  // namespace
}  // namespace brivanta::capture_view
