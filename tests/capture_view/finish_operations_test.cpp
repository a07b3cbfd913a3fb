/*
 * Checks the operations behind the selection's finish: choosing a preset, setting a number, colour
 * or border side, resetting, stepping by wheel and previewing on hover. Each test builds a capture
 * view, calls the operations on it and compares their bool result with what they left in
 * view.output: the current style, the preset index and one remembered look per preset. An edit has
 * to reach both the style and the look of its preset, since choosing that preset again loads the
 * look. Presets run from 0 (Raw) to 4, with Card at 2 and Stroke at 3; a hovered value of 5 means
 * none.
 */
#include "capture_view/finish_operations.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "capture_view/editor_setup.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using selection_finish::SelectionFinishPreset;

// The fixture starts on preset 0, so choosing 2 must report a change. The check is an EXPECT
// because gtest's ASSERT macros return without a value and do not compile in a function that
// returns a view.
CaptureView card_view() {
    auto view = testing::pattern_view(PixelRect{5, 5, 30, 20});
    EXPECT_TRUE(select_selection_finish_preset(view, 2));
    return view;
}

TEST(FinishOperations, SelectingAPresetLoadsItsRememberedLookAndKeepsTheRememberSwitch) {
    auto view = testing::pattern_view(PixelRect{5, 5, 30, 20});
    auto remembered = view.output.finish_style();
    remembered.remember = 1;
    view.output.set_finish_style(remembered);
    auto stroke = view.output.finish_looks()[3];
    stroke.border_color = 0xFF123456;
    // Only the stored look changes here while Raw stays current, so the new border colour can
    // reach the style only by the selection below loading slot 3.
    view.output.set_finish_look(3, stroke);
    ASSERT_TRUE(select_selection_finish_preset(view, 3));
    EXPECT_EQ(view.output.finish_preset(), 3);
    auto expected = selection_finish::get_selection_finish_preset(SelectionFinishPreset::Stroke);
    expected.border_color = 0xFF123456;
    expected.remember = 1;
    EXPECT_EQ(view.output.finish_style(), expected);
    EXPECT_FALSE(select_selection_finish_preset(view, 3)) << "nothing changed";
    // Refused for another reason than the line above: 5 lies past the last preset, 4.
    EXPECT_FALSE(select_selection_finish_preset(view, 5));
}

// Zero clears the switch but keeps the stored number: radius 0 leaves 12 with corner off. A
// positive thickness turns the border on. Values out of range and NaN are refused rather than
// clamped, so those rows repeat Card's own numbers.
TEST(FinishOperations, ParameterValuesSetTheNumberAndItsSwitch) {
    struct Case {
        FinishParameterKind kind;
        // Shadow opacity is given in percent and stored as a fraction, so 55 becomes 0.55; the
        // other kinds are stored as given.
        float value;
        bool accepted;
        float radius, blur, opacity, thickness;
        std::uint8_t corner, shadow, border;
    };
    // Card: radius 12, blur 16, opacity 0.42, thickness 2; corner and shadow on, border off.
    const Case cases[] = {
        {FinishParameterKind::CornerRadius, 20, true, 20, 16, 0.42f, 2, 1, 1, 0},
        {FinishParameterKind::CornerRadius, 0, true, 12, 16, 0.42f, 2, 0, 1, 0},
        {FinishParameterKind::ShadowBlur, 0, true, 12, 16, 0.42f, 2, 1, 0, 0},
        {FinishParameterKind::ShadowOpacity, 55, true, 12, 16, 0.55f, 2, 1, 1, 0},
        {FinishParameterKind::BorderThickness, 5, true, 12, 16, 0.42f, 5, 1, 1, 1},
        {FinishParameterKind::BorderThickness, 8.5f, false, 12, 16, 0.42f, 2, 1, 1, 0},
        {FinishParameterKind::ShadowBlur, 48.5f, false, 12, 16, 0.42f, 2, 1, 1, 0},
        {FinishParameterKind::ShadowOpacity, -1, false, 12, 16, 0.42f, 2, 1, 1, 0},
        {FinishParameterKind::CornerRadius, std::numeric_limits<float>::quiet_NaN(), false, 12, 16, 0.42f, 2, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // A fresh Card for each row, because every expected column counts from Card's factory
        // values.
        auto view = card_view();
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.value));
        EXPECT_EQ(set_selection_finish_parameter(view, c.kind, c.value), c.accepted);
        const auto& s = view.output.finish_style();
        EXPECT_FLOAT_EQ(s.corner_radius, c.radius);
        EXPECT_FLOAT_EQ(s.shadow_blur, c.blur);
        EXPECT_NEAR(s.shadow_opacity, c.opacity, 1e-6);
        EXPECT_FLOAT_EQ(s.border_thickness, c.thickness);
        EXPECT_EQ(s.corner, c.corner);
        EXPECT_EQ(s.shadow, c.shadow);
        EXPECT_EQ(s.border, c.border);
        EXPECT_EQ(view.output.finish_looks()[2], s) << "the look is remembered for Card";
    }
}

TEST(FinishOperations, EachPresetRemembersItsOwnLookAndResetRestoresTheFactoryOne) {
    auto view = card_view();
    ASSERT_TRUE(set_selection_finish_color(view, 0, 0xFF4291FF));
    // Choosing a side also switches the border on, which Card has off; the check of border after
    // the return to Card relies on it.
    ASSERT_TRUE(set_selection_finish_border_side(view, true));
    ASSERT_TRUE(select_selection_finish_preset(view, 1));
    // Preset 1 has no shadow, which proves the style really left Card before it is chosen again.
    EXPECT_EQ(view.output.finish_style().shadow, 0);
    ASSERT_TRUE(select_selection_finish_preset(view, 2));
    EXPECT_EQ(view.output.finish_style().shadow_color, 0xFF4291FFu);
    EXPECT_EQ(view.output.finish_style().border, 1);
    EXPECT_EQ(view.output.finish_style().border_inside, 1);
    ASSERT_TRUE(reset_selection_finish_preset(view));
    EXPECT_EQ(view.output.finish_style(), selection_finish::get_selection_finish_preset(SelectionFinishPreset::Card));
    EXPECT_EQ(view.output.finish_looks()[2], view.output.finish_style());
    EXPECT_FALSE(reset_selection_finish_preset(view)) << "already the factory look";
}

TEST(FinishOperations, APlainStyleThatGainsAnEffectTakesThePresetItsSwitchesName) {
    auto view = testing::pattern_view(PixelRect{5, 5, 30, 20});
    ASSERT_EQ(view.output.finish_preset(), 0);
    // Colour index 1 is the border and 0 the shadow. Setting the border colour also turns the
    // border on, and that gives the plain style its effect.
    ASSERT_TRUE(set_selection_finish_color(view, 1, 0xFFFF5368));
    EXPECT_EQ(view.output.finish_preset(), 3) << "the border alone names Stroke";
    EXPECT_EQ(view.output.finish_looks()[3].border_color, 0xFFFF5368u);
    EXPECT_EQ(view.output.finish_looks()[0], selection_finish::get_selection_finish_preset(SelectionFinishPreset::Raw))
        << "the Raw slot never changes";
}

TEST(FinishOperations, EditsAreRefusedWhileAnEditIsOpenOrTheSelectionIsALasso) {
    // Each view gets Card before its blocker is set, since choosing a preset would be refused
    // afterwards.
    auto text = card_view();
    capture_view::testing::hold_text_edit(text.editing, annotation::TextEdit{});
    auto lasso = card_view();
    lasso.editing.hold_lasso_outline(annotation::LassoMask{});
    auto saving = card_view();
    saving.jobs.start_save();
    for (auto* view : {&text, &lasso, &saving}) {
        const auto before = view->output.finish_style();
        EXPECT_FALSE(selection_finish_editable(*view));
        EXPECT_FALSE(select_selection_finish_preset(*view, 4));
        EXPECT_FALSE(set_selection_finish_parameter(*view, FinishParameterKind::CornerRadius, 30));
        EXPECT_FALSE(set_selection_finish_color(*view, 1, 0xFF000000));
        EXPECT_FALSE(step_selection_finish_preset_by_wheel(*view, 1));
        EXPECT_EQ(view->output.finish_style(), before);
        EXPECT_EQ(view->output.finish_preset(), 2);
        // Sets the hover state directly, so the preview itself has to refuse.
        view->finish_preview.hover(4, true);
        EXPECT_FALSE(finish_preset_preview_look(*view)) << "no preview while edits are refused";
    }
}

TEST(FinishOperations, WheelStepsKeepTheirFractionAndDropItWhenTheDirectionTurns) {
    auto view = card_view();
    view.finish_preview.hover(4, true);
    EXPECT_FALSE(step_selection_finish_preset_by_wheel(view, 0.5f));
    EXPECT_EQ(view.output.finish_preset(), 2);
    // 0.5 + 0.75 = 1.25: one whole step from 2 to 1, with 0.25 kept.
    EXPECT_TRUE(step_selection_finish_preset_by_wheel(view, 0.75f));
    EXPECT_EQ(view.output.finish_preset(), 1) << "a positive turn moves towards Raw";
    EXPECT_FLOAT_EQ(view.finish_preview.wheel_remainder(), 0.25f);
    EXPECT_EQ(view.finish_preview.hovered(), 5) << "a step ends the preview";
    EXPECT_FALSE(step_selection_finish_preset_by_wheel(view, -0.5f)) << "the kept 0.25 is dropped";
    EXPECT_FLOAT_EQ(view.finish_preview.wheel_remainder(), -0.5f);
    // -0.5 - 3.5 = -4 whole steps from preset 1 would reach 5, so the result is limited to 4.
    EXPECT_TRUE(step_selection_finish_preset_by_wheel(view, -3.5f));
    EXPECT_EQ(view.output.finish_preset(), 4);
    EXPECT_TRUE(step_selection_finish_preset_by_wheel(view, 9));
    EXPECT_EQ(view.output.finish_preset(), 0) << "limited to Raw";
}

TEST(FinishOperations, HoveringAnotherPresetPreviewsItsLookUntilThePointerLeavesIt) {
    auto view = card_view();
    auto look = view.output.finish_looks()[4];
    look.corner_radius = 99;  // previewed clamped
    view.output.set_finish_look(4, look);
    EXPECT_TRUE(set_selection_finish_hover_preset(view, 4, true));
    auto preview = finish_preset_preview_look(view);
    ASSERT_TRUE(preview);
    EXPECT_FLOAT_EQ(preview->corner_radius, 60);
    EXPECT_EQ(preview->border_color, 0xFF9AA5B1u);
    // A leave counts only for the preset being hovered, so a late leave from one button cannot
    // clear the hover of the next.
    EXPECT_FALSE(set_selection_finish_hover_preset(view, 3, false)) << "leaving another button keeps it";
    EXPECT_TRUE(finish_preset_preview_look(view));
    // The return value tells that the hovered preset changed, not that a preview shows.
    EXPECT_TRUE(set_selection_finish_hover_preset(view, 2, true));
    EXPECT_FALSE(finish_preset_preview_look(view)) << "the current preset needs no preview";
    EXPECT_TRUE(set_selection_finish_hover_preset(view, 2, false));
    EXPECT_EQ(view.finish_preview.hovered(), 5);
}

}  // namespace
}  // namespace brivanta::capture_view
