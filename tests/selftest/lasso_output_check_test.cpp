#include <gtest/gtest.h>

#include "annotation/document.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/view_fixture.hpp"
#include "selftest/lasso_output_check.hpp"

namespace brivanta::selftest {
namespace {

// A 420 × 300 frozen screen at desktop (−60, 10), all of it selected, with a border finish that
// would widen the output if the lasso did not bypass it.
capture_view::CaptureView bordered_view() {
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 420, 300};
    input.source.images = {{capture_view::testing::pattern_screen(0, 420, 300), {0, 0, 420, 300}}};
    input.screens = {{0, 0, 420, 300}};
    input.initial_area = image::PixelRect{0, 0, 420, 300};
    input.settings = settings::default_settings({});
    input.desktop_origin = {-60, 10};
    auto view = capture_view::new_capture_view(std::move(input));
    auto style = view.output.finish_style();
    style.border = 1;
    style.border_thickness = 4;
    view.output.set_finish_style(style);
    return view;
}

TEST(LassoOutputCheck, DraftAndAppliedLassoBypassTheFinishTwiceInARow) {
    auto view = bordered_view();
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(check_lasso_output_bypass(view, {10, 5}, {-60, 10}), std::nullopt) << run;
        EXPECT_FALSE(view.editing.editor().lasso_result) << run;
        EXPECT_FALSE(view.editing.editor().document.crop_mask) << run;
    }
}

TEST(LassoOutputCheck, ReportsAMisplacedOutputAndTheOutputsOwnErrors) {
    auto view = bordered_view();
    EXPECT_EQ(check_lasso_output_bypass(view, {10, 5}, {0, 0}), "套索草稿或已应用套索未绕过全部外观/扩展边距");
    // A lasso wholly outside the selection: the output area's own refusal, and nothing left behind.
    capture_view::testing::place_area(view.editing, annotation::EditorRect{0, 0, 5, 5});
    const auto apart = check_lasso_output_bypass(view, {100, 100}, {-60, 10});
    ASSERT_TRUE(apart);
    EXPECT_EQ(*apart, "套索与选区没有交集");
    EXPECT_FALSE(view.editing.editor().lasso_result);
    EXPECT_FALSE(view.editing.editor().document.crop_mask);
}

}  // namespace
}  // namespace brivanta::selftest
