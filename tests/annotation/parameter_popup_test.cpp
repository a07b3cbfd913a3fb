#include <gtest/gtest.h>

#include "annotation/editor/parameter_popup.hpp"

namespace brivanta::annotation {
namespace {

TEST(ParameterPopup, ContentSizesFollowTheKindAndItsTool) {
    struct Case {
        PropertyMenu kind;
        Tool tool;
        std::optional<core::SizeF> fixed;
        core::SizeF expected;
    };
    const core::SizeF large{300, 232};
    const core::SizeF fixed{200, 96};
    const Case cases[] = {
        {PropertyMenu::Width, Tool::Pen, fixed, large},
        {PropertyMenu::Block, Tool::Mosaic, std::nullopt, large},
        {PropertyMenu::Radius, Tool::Spotlight, fixed, large},
        {PropertyMenu::Radius, Tool::Ellipse, std::nullopt, {152, 48}},
        {PropertyMenu::Radius, Tool::Ellipse, fixed, fixed},
        {PropertyMenu::TextOutline, Tool::Watermark, std::nullopt, large},
        {PropertyMenu::TextOutline, Tool::Pen, fixed, fixed},
        {PropertyMenu::TextBackgroundAlpha, Tool::Text, std::nullopt, large},
        {PropertyMenu::TextBackgroundRadius, Tool::Watermark, std::nullopt, {240, 48}},
        {PropertyMenu::Arrow, Tool::Arrow, std::nullopt, {240, 48}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parameter_popup_content_size(c.kind, c.tool, c.fixed), c.expected)
            << static_cast<int>(c.kind) << " / " << static_cast<int>(c.tool);
}

TEST(ParameterPopup, PanelsStayInTheWorkArea) {
    const core::DesktopRect screen{0, 0, 1920, 1040};
    struct Case {
        PanelAnchor anchor;
        std::optional<core::DesktopRect> work;
        float width;
        float height;
        core::DesktopRect expected;
    };
    const Case cases[] = {
        // Below the control, 6 × 1.5 apart, moved right by (50 − 28) × 1.5.
        {{{100, 200, 40, 30}, 1.5F, 50.0F}, screen, 324, 256, {133, 239, 486, 384}},
        // Without a reference the control's left edge; a reference left of the offset moves left.
        {{{100, 200, 40, 30}, 1.0F, std::nullopt}, screen, 100, 50, {100, 236, 100, 50}},
        {{{100, 200, 40, 30}, 1.0F, 8.0F}, screen, 100, 50, {80, 236, 100, 50}},
        // Near the bottom it opens above the control.
        {{{100, 900, 40, 30}, 1.5F, std::nullopt}, screen, 324, 256, {100, 507, 486, 384}},
        // Larger than the work area: shrunk to it, at its top-left corner.
        {{{300, 200, 40, 30}, 1.0F, std::nullopt},
         core::DesktopRect{0, 0, 800, 600},
         1000,
         900,
         {0, 0, 800, 600}},
        // An unreadable work area counts as 1280 × 720 at the origin.
        {{{2000, 1000, 40, 30}, 1.0F, std::nullopt}, std::nullopt, 300, 200, {980, 520, 300, 200}},
        // A monitor left of the primary one: kept at its right edge.
        {{{-150, 40, 40, 30}, 1.0F, 200.0F},
         core::DesktopRect{-1920, 0, 1920, 1080},
         300,
         200,
         {-300, 76, 300, 200}},
        // Negative and NaN sizes count as nothing.
        {{{100, 200, 40, 30}, 1.0F, std::nullopt}, screen, -5, NAN, {100, 236, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(place_panel_in_work_area(c.anchor, c.work, c.width, c.height, 28), c.expected)
            << c.anchor.rect.x << ", " << c.anchor.rect.y;
    }
}

TEST(ParameterPopup, TheWindowIsTheContentWithItsMarginsInLogicalPixels) {
    const PanelAnchor anchor{{400, 100, 60, 40}, 2.0F, 28.0F};
    const core::RectF window =
        parameter_popup_window_rect(anchor, core::DesktopRect{0, 0, 3840, 2160}, {300, 232});
    EXPECT_EQ(window, (core::RectF{200, 76, 324, 256}));
}

} // namespace
} // namespace brivanta::annotation
