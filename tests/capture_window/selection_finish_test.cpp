#include "capture_window/selection_finish.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

TEST(SelectionFinish, PlainOutsideCapturesClampedInside) {
    SelectionFinishStyle own = kPlainFinish;
    own.corner = 1;
    own.corner_radius = 40;
    for (const auto context : {FinishContext::PinEditing, FinishContext::LongClip, FinishContext::Region})
        EXPECT_EQ(effective_selection_finish_style(own, context), kPlainFinish);
    own.corner_radius = 100;
    EXPECT_EQ(effective_selection_finish_style(own, FinishContext::Capture).corner_radius, 60.0f);
    const SelectionFinishStyle cleared = cleared_selection_finish_style({12, 1, 10, 0.5f, 2, 3, 1, 1, 1, 1, 1});
    EXPECT_EQ(cleared.corner + cleared.shadow + cleared.border, 0);
    EXPECT_EQ(cleared.border_thickness, 3.0f);
    EXPECT_EQ(cleared.remember, 1);
}

}  // namespace
}  // namespace brivanta::capture_window
