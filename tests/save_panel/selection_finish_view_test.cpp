/*
 * Checks the calculations behind the finish popup without opening a window: its section heights,
 * the export size label, the scaled swatches, the texts and the named scroll points. The functions
 * get their input as arguments, except that the texts also follow the interface language set
 * beforehand.
 */
#include "save_panel/selection_finish_view.hpp"

#include <gtest/gtest.h>

#include "settings/ui_language.hpp"

namespace brivanta::save_panel {
namespace {

// Turns on corner and shadow and sets the blur; the remaining fields keep their defaults, which
// leaves the border off.
SelectionFinishStyle card(float blur) {
    SelectionFinishStyle style;
    style.corner = 1;
    style.shadow = 1;
    style.shadow_blur = blur;
    return style;
}

TEST(FinishRail, ThePopupHeightSumsItsSections) {
    SelectionFinishStyle bordered = card(10);
    bordered.border = 1;
    SelectionFinishStyle plain;
    // A height is the sum of the sections, 6 between neighbours and a fixed 117. The card case has
    // the first eight heights of the bordered one: 257 + 7 × 6 + 117 = 416. With no sections at
    // all, as in the last case, there are no gaps and 117 remains.
    const struct {
        FinishRailState state;
        float height;
    } cases[] = {
        {{2, card(10), false, true}, 416},
        {{0, plain, false, true}, 64 + 1 + 20 + 40 + 3 * 6 + 117},
        {{0, plain, true, true}, 40 + 117},
        {{0, plain, true, false}, 40 + 32 + 6 + 117},
        {{4, bordered, false, true}, 64 + 1 + 20 + 36 + 36 + 36 + 28 + 36 + 28 + 28 + 9 * 6 + 117},
        // The collapsed form: the looks alone (and the note while edits wait).
        {{2, card(10), false, true, false}, 64 + 117},
        {{0, plain, false, false, false}, 64 + 32 + 6 + 117},
        {{4, bordered, true, true, false}, 117},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(finish_popup_content_height(c.state), c.height);
    // The list holds bare section heights; the gaps and the fixed 117 are added by the height
    // function.
    EXPECT_EQ(finish_popup_sections({0, plain, false, true}), (std::vector<float>{64, 1, 20, 40}));
}

TEST(FinishRail, TheExportSizeIsThePlannedOutputOrTheArea) {
    auto look = card(16);
    // A blur of 16 adds 16 on each side: 200 + 32 and 100 + 32.
    EXPECT_EQ(finish_export_size_text(look, 200, 100), "232 × 132");
    EXPECT_EQ(finish_export_size_text(SelectionFinishStyle{}, 200, 100), "200 × 100");
    // 9000 × 9000 at four bytes a pixel is already above the 256 MiB output limit, so there is no
    // plan and the plain area is named.
    EXPECT_EQ(finish_export_size_text(look, 9000, 9000), "9000 × 9000");
}

TEST(FinishRail, SwatchesScaleTheLook) {
    SelectionFinishStyle look = card(10);
    look.corner_radius = 60;
    auto swatch = finish_swatch_look(look, true);
    EXPECT_FLOAT_EQ(*swatch.corner_radius, 9);
    look.corner_radius = 2;
    EXPECT_FLOAT_EQ(*finish_swatch_look(look, true).corner_radius, 2.7f);
    ASSERT_TRUE(swatch.shadow);
    EXPECT_EQ(swatch.shadow->color.a, 168);  // min(0.36 + 0.3, 0.95)
    // 10 × 0.18 × 1.8 is 3.24, below the floor of 3.6, so this blur is drawn at the minimum.
    EXPECT_FLOAT_EQ(swatch.shadow->blur, 3.6f);  // max(2 × 1.8, 10 × 0.18 × 1.8)
    EXPECT_FLOAT_EQ(swatch.shadow->offset.y, 2.16f);
    EXPECT_FLOAT_EQ(swatch.border_width, 0);
    look.border = 1;
    look.border_thickness = 3;
    EXPECT_FLOAT_EQ(finish_swatch_look(look, true).border_width, 2);
    EXPECT_FLOAT_EQ(finish_swatch_look(look, false).border_width, 1);
    look.corner = 0;
    look.shadow_color = 0x00000000;
    EXPECT_FALSE(finish_swatch_look(look, false).corner_radius);
    // The shadow switch is still on here; the zero alpha alone removes the shadow.
    EXPECT_FALSE(finish_swatch_look(look, false).shadow);
}

TEST(FinishRail, TextsNameTheLookInTheInterfaceLanguage) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(finish_adjust_line(3), "Adjust Outline");
    EXPECT_EQ(rail_hint_text(2), "Restore Card to its default look");
    // The language outlives the test, so code that expects English has to set it first.
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(finish_adjust_line(3), "调整“描边”");
    EXPECT_EQ(rail_hint_text(2), "把“卡片”恢复为出厂外观");
    EXPECT_EQ(finish_custom_color_text(0x80000000), "#000000");
    EXPECT_EQ(finish_custom_color_text(0xFF4291FF), "#4291FF");
    const auto points = finish_popup_scroll_points({{10, 20}, {100, 50}});
    // The centre is 10 + 100 / 2 and 20 + 50 / 2. The two end points sit 2 inside the left edge,
    // at 20 + 2 and 20 + 50 - 2.
    EXPECT_EQ(points.at("finish-popup-scroll"), (ui::Point{60, 45}));
    EXPECT_EQ(points.at("finish-popup-scroll-top"), (ui::Point{12, 22}));
    EXPECT_EQ(points.at("finish-popup-scroll-bottom"), (ui::Point{12, 68}));
}

}  // namespace
}  // namespace brivanta::save_panel
