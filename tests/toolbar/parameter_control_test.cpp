/*
 * Checks the numeric control behind the property popups, from its specification to the value
 * handed to its host. A ParameterSource and a popup kind give a spec with range, value and label;
 * parsing, formatting, slider and style functions all work on that spec. ParameterControl then
 * holds the text being edited and calls its host on commit, closing if the host accepts. The last
 * tests cover radii that differ between objects or between the four corners of a rectangle.
 */
#include <gtest/gtest.h>

#include "support/language_scope.hpp"
#include "toolbar/parameter_control.hpp"

namespace brivanta::parameter_control {
namespace {

// Leaves the radius summary and the rectangle limit empty; tests that need them set them
// afterwards.
ParameterSource source_for(Tool tool, AnnotationStyle style = {}) { return {tool, style, std::nullopt, std::nullopt}; }

TEST(ParameterSpec, RangesWidenToTheValueExceptForStrength) {
    // A pen's width normally ends at 50. A stored width of 60 stretches the range to 60, so the
    // present value stays valid and 61 is the first whole number refused.
    AnnotationStyle wide;
    wide.width = 60;
    const auto width = parameter_spec_for(PopupKind::Width, 0, source_for(Tool::Pen, wide));
    ASSERT_TRUE(width);
    EXPECT_EQ(width->min, 1);
    EXPECT_EQ(width->max, 60);
    EXPECT_EQ(parse_parameter_value(*width, "61").error().message().zh, "请输入 1–60 的数值");

    AnnotationStyle strong;
    // Block strength does the opposite: the stored 70 is pulled down to the limit of 64. It also
    // takes whole numbers only, so 10.5 is refused although it lies within the range.
    strong.block_size = 70;
    const auto block = parameter_spec_for(PopupKind::Block, 0, source_for(Tool::Mosaic, strong));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->value, 64);
    EXPECT_EQ(block->max, 64);
    EXPECT_EQ(parse_parameter_value(*block, "10.5").error().message().en, "Enter a whole number from 2 to 64");

    // No spec comes back for popups without a number to edit, such as fonts and colours, or for a
    // tool that lacks the parameter.
    EXPECT_FALSE(parameter_spec_for(PopupKind::Font, 0, source_for(Tool::Pen)));
    EXPECT_FALSE(parameter_spec_for(PopupKind::Width, 0, source_for(Tool::Lasso)));
    EXPECT_FALSE(parameter_spec_for(PopupKind::Colors, 0, source_for(Tool::Pen)));
    EXPECT_EQ(parameter_spec_for(PopupKind::Opacity, 0, source_for(Tool::Pen))->value, 100);

    testing::LanguageScope english{settings::UiLanguage::english};
    const auto spotlight = parameter_spec_for(PopupKind::Width, 0, source_for(Tool::Spotlight));
    EXPECT_EQ(spotlight->label, "Border width");
    EXPECT_EQ(parameter_spec_for(PopupKind::Opacity, 0, source_for(Tool::Spotlight))->label, "Dimming");
    std::vector<std::string_view> ids;
    for (const auto& preset : parameter_presets(*spotlight)) ids.push_back(preset.id);
    EXPECT_EQ(ids, (std::vector<std::string_view>{"thin", "medium", "thick"}));
    const auto eraser = parameter_spec_for(PopupKind::Width, 0, source_for(Tool::Eraser));
    EXPECT_EQ(parameter_presets(*eraser).size(), 2u);
}

TEST(ParameterSpec, RadiusFollowsTheSelection) {
    ParameterSource source = source_for(Tool::Pen);
    // None of the selected objects takes a radius, so there is nothing to edit and no spec.
    source.radius = RadiusSummary{0, 2, false, 0, 0, Tool::Rectangle};
    EXPECT_FALSE(parameter_spec_for(PopupKind::Radius, 0, source));
    source.radius = RadiusSummary{3, 3, true, 12, 80, Tool::Rectangle};
    // The rectangle's own limit wins over the summary's 80, and the spec takes its tool from the
    // summary rather than the source's Pen.
    source.rectangle_largest_allowed = 120;
    const auto spec = parameter_spec_for(PopupKind::Radius, 0, source);
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->tool, Tool::Rectangle);
    EXPECT_EQ(spec->max, 120);
    EXPECT_EQ(parameter_control_element_id(*spec), "parameter-radius-control");
}

TEST(ParameterValue, ParsingAndShortestForm) {
    const auto spec = *parameter_spec_for(PopupKind::Width, 0, source_for(Tool::Pen));
    // Surrounding blanks are dropped, including the ideographic space U+3000 that Chinese input
    // produces.
    EXPECT_EQ(*parse_parameter_value(spec, "  12.5 \u3000"), 12.5f);
    EXPECT_EQ(*parse_parameter_value(spec, "1e1"), 10);
    // The texts fail for different reasons: 0.5 is a number but lies under the minimum of 1, 3x
    // has trailing text, and inf and nan are not finite.
    for (const auto bad : {"inf", "abc", "", "nan", "0.5", "3x"}) EXPECT_FALSE(parse_parameter_value(spec, bad)) << bad;
    EXPECT_EQ(format_parameter_value(12.0f), "12");
    EXPECT_EQ(format_parameter_value(0.1f), "0.1");
    // Negative zero must not show a minus sign, and large values are written out without an
    // exponent.
    EXPECT_EQ(format_parameter_value(-0.0f), "0");
    EXPECT_EQ(format_parameter_value(1e7f), "10000000");
}

TEST(ParameterValue, SliderEndsAreExact) {
    auto spec = *parameter_spec_for(PopupKind::Width, 0, source_for(Tool::Pen));
    EXPECT_EQ(value_at_slider(spec, 0), 1);
    EXPECT_EQ(value_at_slider(spec, 1), 50);
    // The range is 1 to 50, so the middle is 1 + 49 × 0.5 = 25.5. Fractions below 0 and NaN both
    // fall back to the minimum.
    EXPECT_EQ(value_at_slider(spec, 0.5), 25.5f);
    EXPECT_EQ(value_at_slider(spec, 0.123), 7.0f);  // 1 + 49 × 0.123 = 7.027
    EXPECT_EQ(value_at_slider(spec, -3), 1);
    EXPECT_EQ(value_at_slider(spec, std::nan("")), 1);
    EXPECT_DOUBLE_EQ(slider_fraction(spec, 25.5f), 0.5);
    spec = *parameter_spec_for(PopupKind::Block, 0, source_for(Tool::Blur));
    // Strength runs from 2 to 64, so the middle is 2 + 62 × 0.5 = 33.
    EXPECT_EQ(value_at_slider(spec, 0.5), 33);
}

TEST(ParameterValue, StyleFieldsByClass) {
    AnnotationStyle style;
    style.rectangle_radii = std::array{1.0f, 2.0f, 3.0f, 4.0f};
    const auto radius = *parameter_spec_for(PopupKind::Radius, 0, {Tool::Rectangle, style, std::nullopt, std::nullopt});
    // With four separate radii the control opens on the first corner's value.
    EXPECT_EQ(radius.value, 1);
    // Applying the value already shown is not a no-op: it makes all four corners equal.
    apply_parameter_to_style(radius, style, 1);
    EXPECT_EQ(*style.rectangle_radii, (std::array{1.0f, 1.0f, 1.0f, 1.0f}));
    const auto block = *parameter_spec_for(PopupKind::Block, 0, source_for(Tool::Mosaic));
    // A negative value ends at 0, below the spec's own minimum of 2; the range is enforced when
    // text is parsed, not here.
    apply_parameter_to_style(block, style, -5);
    EXPECT_EQ(style.block_size, 0u);
    const auto alpha = *parameter_spec_for(PopupKind::TextBackgroundAlpha, 0, source_for(Tool::Text));
    apply_parameter_to_style(alpha, style, 50);
    EXPECT_FLOAT_EQ(style.text.background_opacity, 0.5f);
    // The stepper works on a style, not on the shown number: 50 becomes an opacity of 0.5, two
    // steps make it 0.52, and that reads back as 52. The tolerance covers float rounding.
    const StyleStepper by_one = [](ParameterClass, AnnotationStyle& s, Tool, int steps) { s.text.background_opacity += 0.01f * static_cast<float>(steps); };
    EXPECT_NEAR(step_parameter_value(alpha, 50, 2, by_one), 52, 1e-4);
}

// Stands in for the editor and records what a control sends. The callbacks capture this, so a
// HostLog must outlive its controls and must not be moved; the tests declare it first.
struct HostLog {
    std::vector<float> applied;
    std::vector<PopupKind> closed;
    // Read at the time of each call, so a test can change the host's answer between two commits of
    // the same control.
    ApplyOutcome answer{true, std::nullopt};
    ParameterHost host() {
        return {[this](const ParameterSpec&, float v, const auto&, const auto&, const auto&) {
                    applied.push_back(v);
                    return answer;
                },
                [this](PopupKind kind, std::uint8_t) { closed.push_back(kind); }};
    }
};

TEST(ParameterControl, OnlyCommitReachesTheHost) {
    HostLog log;
    ParameterControl control(*parameter_spec_for(PopupKind::Width, 0, source_for(Tool::Pen)), std::nullopt, std::nullopt,
                             false, log.host());
    EXPECT_EQ(control.text(), "4");
    // Slider and direct changes alter the text alone. The 500 is held to the maximum of 50, and
    // the host hears nothing of either.
    control.set_value_at_slider(1);
    control.set_value(500);
    EXPECT_EQ(control.text(), "50");
    EXPECT_TRUE(log.applied.empty());
    // 61 is over the maximum, so the control reports the error itself and does not ask the host.
    control.edit_text("61");
    control.commit();
    EXPECT_TRUE(control.error());
    EXPECT_TRUE(log.applied.empty());
    // Now the value is valid but the host refuses it. The control shows the host's message and
    // stays open, while the next edit clears an old error.
    log.answer = {false, core::BilingualText{"圆角超出当前可调范围", "The radius is outside the adjustable range"}};
    control.edit_text("12");
    EXPECT_FALSE(control.error());
    control.commit();
    EXPECT_EQ(control.error()->zh, "圆角超出当前可调范围");
    EXPECT_FALSE(control.closed());
    log.answer = {true, std::nullopt};
    // A preset applies and closes in one step. The log holds 12 as well, because the refused
    // commit did reach the host.
    control.choose_preset(24);
    EXPECT_EQ(log.applied, (std::vector{12.0f, 24.0f}));
    EXPECT_TRUE(control.closed());
    EXPECT_EQ(log.closed, (std::vector{PopupKind::Width}));
    // Committing after the control has closed must not apply the value a second time.
    control.commit();
    EXPECT_EQ(log.applied.size(), 2u);
}

TEST(ParameterControl, MixedRadiusAndFourCorners) {
    HostLog log;
    RadiusSummary mixed{3, 3, true, 4, 100, Tool::Rectangle};
    ParameterSource source = source_for(Tool::Rectangle);
    source.radius = mixed;
    const auto spec = *parameter_spec_for(PopupKind::Radius, 0, source);
    ParameterControl plain(spec, mixed, std::nullopt, false, log.host());
    EXPECT_EQ(plain.text(), "");
    EXPECT_EQ(plain.placeholder().en, "Mixed; enter one value for all");
    EXPECT_FALSE(plain.preset_highlighted(0));
    // An untouched mixed radius has an empty text. Committing it closes the popup and leaves the
    // differing radii alone instead of reporting an error.
    plain.commit();
    EXPECT_TRUE(plain.closed());
    EXPECT_TRUE(log.applied.empty());

    // The fourth corner is mixed, so its text is empty; the limit is 40 and the first corner is
    // selected. The control edits the text of whichever corner is selected.
    CornerRadiusInput corners{{4, 4, 8, 0}, {false, false, false, true}, 40, 2, {"4", "4", "8", ""}, 0, false, false};
    ParameterControl page(spec, mixed, corners, true, log.host());
    EXPECT_TRUE(page.four_corner_page());
    page.select_corner(2);
    EXPECT_EQ(page.text(), "8");
    page.edit_text("-1");
    page.commit();
    EXPECT_EQ(page.error()->en, "Enter a valid corner radius");
    page.edit_text("12");
    page.commit();
    EXPECT_TRUE(page.closed());

    // Corners whose text still gives the opening value stay unset, as does an empty mixed corner.
    // Here " 6" alone differs from its opening 4, so one value comes back.
    auto result = validate_corner_texts({{4, 4, 8, 0}, {false, false, false, true}, 40, 2, {"4", " 6", "8", ""}, 0, true, true});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->values, (std::array<std::optional<float>, 4>{std::nullopt, 6.0f, std::nullopt, std::nullopt}));
    EXPECT_EQ(result->linked, true);
    // An empty text is accepted for a mixed corner only, and here none is mixed. The next line
    // fails because 41 is over the limit of 40.
    EXPECT_FALSE(validate_corner_texts({{4, 4, 8, 0}, {}, 40, 2, {"4", "", "8", "0"}, 0, false, false}));
    EXPECT_FALSE(validate_corner_texts({{4, 4, 8, 0}, {}, 40, 2, {"4", "41", "8", "0"}, 0, false, false}));
}

TEST(ParameterControl, LinkingCopiesTheSelectedCorner) {
    HostLog log;
    ParameterSource source = source_for(Tool::Rectangle);
    const auto spec = *parameter_spec_for(PopupKind::Radius, 0, source);
    // The second corner is selected, so linking must spread its 4 and not the first corner's 2.
    CornerRadiusInput corners{{2, 4, 6, 8}, {}, 40, 1, {"2", "4", "6", "8"}, 1, false, false};
    ParameterControl control(spec, std::nullopt, corners, false, log.host());
    EXPECT_FALSE(control.four_corner_page());
    control.toggle_link();  // off the page: enters it unlinked
    EXPECT_TRUE(control.four_corner_page());
    EXPECT_FALSE(control.corners()->linked);
    EXPECT_EQ(control.text(), "4");
    control.toggle_link();  // links: every corner takes the selected one's text
    EXPECT_TRUE(control.corners()->linked);
    EXPECT_EQ(control.corners()->texts, (std::array<std::string, 4>{"4", "4", "4", "4"}));
    // A nested popup names the one it belongs to; a top-level popup such as Width gives None.
    EXPECT_EQ(parent_popup_of(PopupKind::TextOutline), PopupKind::TextOutlineStyle);
    EXPECT_EQ(parent_popup_of(PopupKind::Width), PopupKind::None);
}

}  // namespace
}  // namespace brivanta::parameter_control
