/*
 * Checks which finish style an output really gets: the user's own in a plain capture, with its
 * radius limited, and the plain one in other contexts or while a mask is held.
 */
#include "capture_window/selection_finish.hpp"

#include <gtest/gtest.h>

#include "annotation/document.hpp"
#include "annotation/lasso_mask.hpp"
#include "capture_view/view_fixture.hpp"

namespace brivanta::capture_window {
namespace {

TEST(SelectionFinish, PlainOutsideCapturesClampedInside) {
    SelectionFinishStyle own = kPlainFinish;
    own.corner = 1;
    own.corner_radius = 40;
    for (const auto context : {FinishContext::PinEditing, FinishContext::LongClip, FinishContext::Region})
        EXPECT_EQ(effective_selection_finish_style(own, context), kPlainFinish);
    // A radius of 100 is cut to the limit of 60.
    own.corner_radius = 100;
    EXPECT_EQ(effective_selection_finish_style(own, FinishContext::Capture).corner_radius, 60.0f);
    // Clearing turns off corner, shadow and border but keeps the border's thickness and the
    // remember flag.
    const SelectionFinishStyle cleared = cleared_selection_finish_style({12, 1, 10, 0.5f, 2, 3, 1, 1, 1, 1, 1});
    EXPECT_EQ(cleared.corner + cleared.shadow + cleared.border, 0);
    EXPECT_EQ(cleared.border_thickness, 3.0f);
    EXPECT_EQ(cleared.remember, 1);
}

// A crop or lasso mask, drafted or applied, leaves the output plain whatever the view's style.
TEST(SelectionFinish, PlainWhileTheEditorHoldsAMask) {
    auto view = capture_view::testing::pattern_view(image::PixelRect{10, 5, 80, 30});
    auto shadowed = view.output.finish_style();
    shadowed.shadow = 1;
    view.output.set_finish_style(shadowed);
    // The shadow must show up before any mask is set, or the plain results below would prove
    // nothing.
    EXPECT_EQ(effective_selection_finish_style(view).shadow, 1);
    const std::vector<core::PointF> triangle{{12, 6}, {80, 10}, {40, 30}};
    view.editing.hold_lasso_outline(annotation::build_lasso_mask(triangle));
    ASSERT_TRUE(view.editing.editor().lasso_result);
    EXPECT_EQ(effective_selection_finish_style(view), kPlainFinish);
    view.editing.apply(annotation::document_set_crop_mask, view.editing.editor().lasso_result);
    // Dropping the draft leaves the applied crop mask as the only thing that can still make the
    // output plain.
    view.editing.hold_lasso_outline(std::nullopt);
    EXPECT_EQ(effective_selection_finish_style(view), kPlainFinish);
}

}  // namespace
}  // namespace brivanta::capture_window
