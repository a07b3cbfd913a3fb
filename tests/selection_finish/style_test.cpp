#include "selection_finish/style.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "selection_finish/style_json.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::selection_finish {
namespace {

using P = SelectionFinishPreset;

SelectionFinishStyle plain() { return get_selection_finish_preset(P::Raw); }

TEST(SelectionFinishStyle, ClampingFollowsTheSwitches) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float radius : {0.0f, -3.0f, nan}) {
        SelectionFinishStyle on = plain();
        on.corner = 1;
        on.corner_radius = radius;
        EXPECT_EQ(copy_clamped_selection_finish_style(on).corner_radius, 12) << radius;
        SelectionFinishStyle off = plain();
        off.corner_radius = radius;
        EXPECT_EQ(copy_clamped_selection_finish_style(off).corner_radius, 0) << radius;
    }
    SelectionFinishStyle style = plain();
    style.corner_radius = inf;
    style.shadow_opacity = 1.7f;
    style.shadow_blur = 100;
    style.border_thickness = 0.2f;
    clamp_selection_finish_style(style);
    EXPECT_EQ(style.corner_radius, 60);
    EXPECT_EQ(style.shadow_opacity, 1);
    EXPECT_EQ(style.shadow_blur, 48);
    EXPECT_FLOAT_EQ(style.border_thickness, 0.2f);
    style.border = 1;
    const auto once = copy_clamped_selection_finish_style(style);
    EXPECT_EQ(once.border_thickness, 1);
    auto twice = once;
    clamp_selection_finish_style(twice);
    EXPECT_EQ(twice, once);
}

TEST(SelectionFinishStyle, MarginsAndEffectsOfThePresets) {
    const struct {
        P preset;
        std::uint32_t margin;
        bool effect;
    } cases[] = {{P::Raw, 0, false}, {P::Round, 0, true}, {P::Card, 16, true}, {P::Stroke, 3, true}, {P::Window, 21, true}};
    for (const auto& c : cases) {
        auto style = get_selection_finish_preset(c.preset);
        EXPECT_EQ(compute_selection_finish_margins(style), (Margins{c.margin, c.margin, c.margin, c.margin}))
            << selection_finish_preset_name(c.preset);
        EXPECT_EQ(selection_finish_has_effect(style), c.effect);
    }
    auto invisible = plain();
    invisible.shadow = 1;
    invisible.shadow_color = 0x00000000;
    EXPECT_FALSE(selection_finish_has_effect(invisible));
    EXPECT_EQ(compute_selection_finish_margins(invisible).left, 0u);
    invisible.shadow_color = 0xFF000000;
    invisible.shadow_blur = 0;
    EXPECT_FALSE(selection_finish_has_effect(invisible));
    auto half = plain();
    half.shadow = 1;
    half.shadow_blur = 0.5f;
    EXPECT_EQ(compute_selection_finish_margins(half).top, 1u);
    auto inside = get_selection_finish_preset(P::Stroke);
    inside.border_inside = 1;
    inside.border_thickness = 8;
    EXPECT_EQ(compute_selection_finish_margins(inside).left, 0u);
}

TEST(SelectionFinishStyle, CornerRadiusIsLimitedByTheShorterSide) {
    auto style = get_selection_finish_preset(P::Round);
    EXPECT_EQ(compute_selection_finish_corner_radius(style, 10, 300), (RoundedContentShape{5, 10, 300}));
    EXPECT_EQ(compute_selection_finish_corner_radius(style, 100, 300).radius, 12);
    auto off = plain();
    EXPECT_EQ(compute_selection_finish_corner_radius(off, 100, 300).radius, 0);
}

TEST(SelectionFinishStyle, PresetsNamesLabelsAndInference) {
    EXPECT_EQ(parse_selection_finish_preset("card"), P::Card);
    EXPECT_EQ(parse_selection_finish_preset("Round"), std::nullopt);
    EXPECT_EQ(parse_selection_finish_preset(" round"), std::nullopt);
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(selection_finish_preset_label(3), "Outline");
    EXPECT_EQ(selection_finish_preset_label(9), "Plain");
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(selection_finish_preset_label(2), "卡片");
    settings::resolve_ui_language(settings::UiLanguage::english);
    auto window = get_selection_finish_preset(P::Window);
    EXPECT_EQ(infer_selection_finish_preset(window), P::Raw);  // not remembered
    window.remember = 1;
    EXPECT_EQ(infer_selection_finish_preset(window), P::Window);
    window.border = 0;
    EXPECT_EQ(infer_selection_finish_preset(window), P::Card);
    const auto table = list_selection_finish_presets();
    EXPECT_EQ(table[4].border_color, 0xFF9AA5B1u);
    EXPECT_EQ(table[2].shadow_opacity, 0.42f);
}

TEST(SelectionFinishStyle, SanitizingStoresAClampedLookExceptForRaw) {
    auto table = list_selection_finish_presets();
    auto style = get_selection_finish_preset(P::Card);
    style.remember = 1;
    style.shadow_blur = 99;
    sanitize_selection_finish_style(table, P::Raw, style);
    EXPECT_EQ(table, list_selection_finish_presets());
    EXPECT_EQ(style.shadow_blur, 99);  // untouched for Raw
    sanitize_selection_finish_style(table, P::Card, style);
    EXPECT_EQ(table[2].shadow_blur, 48);
    EXPECT_EQ(table[2].remember, 0);
    EXPECT_EQ(style.remember, 1);
}

TEST(SelectionFinishStyle, ControlValues) {
    auto style = plain();
    style.shadow_opacity = 0.3556f;
    EXPECT_FLOAT_EQ(selection_finish_control_value(FinishParameterKind::ShadowOpacity, style), 35.6f);
    EXPECT_EQ(selection_finish_control_value(FinishParameterKind::ShadowBlur, style), 0);
    style.shadow = 1;
    EXPECT_EQ(selection_finish_control_value(FinishParameterKind::ShadowBlur, style), 10);
    EXPECT_EQ(selection_finish_control_value(FinishParameterKind::CornerRadius, style), 0);
}

TEST(SelectionFinishStyleJson, WritesFieldOrderAndReadsBothFormsStrictly) {
    const auto window = get_selection_finish_preset(P::Window);
    const std::string text = write_selection_finish_style_json(window);
    EXPECT_TRUE(text.starts_with(R"({"corner_enabled":true,"corner_radius":10.0,"shadow_enabled":true,)"
                                 R"("shadow_color":4278190080,"shadow_blur":20.0,)"))
        << text;
    EXPECT_EQ(*read_selection_finish_style_json(text), window);
    const auto array = read_selection_finish_style_json(
        "[true, 99, false, 4278190080, 10, 0.5, true, 4294967295, 2, true, false]");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->corner_radius, 99);  // read unclamped
    EXPECT_EQ(array->border_inside, 1);
    for (const std::string& bad : {
             std::string(R"({"corner_enabled": true})"),
             std::string("[true, 1, false, 0, 1, 1, false, 0, 1, false]"),
             std::string("[true, 1, false, 0, 1, 1, false, 0, 1, false, false, false]"),
             std::string(R"({"corner_enabled": 1, "corner_radius": 1, "shadow_enabled": false, "shadow_color": 0,)"
                         R"("shadow_blur": 1, "shadow_opacity": 1, "border_enabled": false, "border_color": 0,)"
                         R"("border_thickness": 1, "border_inside": false, "remember_enabled": false})"),
             std::string("[true, 1, false, -1, 1, 1, false, 0, 1, false, false]"),
             std::string("[true, 1, false, 4294967296, 1, 1, false, 0, 1, false, false]"),
             std::string("[true, 1, false, 1.5, 1, 1, false, 0, 1, false, false]"),
         }) {
        EXPECT_FALSE(read_selection_finish_style_json(bad)) << bad;
    }
    auto twice = text;
    twice.insert(1, R"("corner_enabled":false,)");
    EXPECT_FALSE(read_selection_finish_style_json(twice));
    auto extra = text;
    extra.insert(1, R"("later":[1,2],)");
    EXPECT_TRUE(read_selection_finish_style_json(extra));
}

}  // namespace
}  // namespace brivanta::selection_finish
