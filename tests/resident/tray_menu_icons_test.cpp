/*
 * Checks the icons of the tray menu from the model to the pixels: which entry names which icon,
 * how large it is drawn for a DPI, how its SVG is tinted and what ends up in the image. Tests that
 * render start the offscreen widgets first; the size, tint and theme tests work without them. The
 * last test covers how the theme setting and the desktop appearance pick between the dark and
 * light colours.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "resident/tray_menu_icons.hpp"
#include "resident/tray_menu_model.hpp"
#include "resident/tray_theme.hpp"
#include "settings/preferences.hpp"
#include "support/offscreen_widgets.hpp"
#include "ui/appearance.hpp"

namespace brivanta::resident {
namespace {

settings::Settings defaults() { return settings::default_settings(settings::SettingsPlaces{"/nonexistent", "/nonexistent"}); }

// Pixels with any coverage, opaque ones, and whether every opaque one is exactly the colour
// (edge pixels are partly covered and so carry the colour only premultiplied).
struct Ink {
    int covered = 0;
    int opaque = 0;
    // Stays true when no pixel is opaque, so a caller must also check that opaque is above zero.
    bool all_in_colour = true;
};
Ink ink_of(const QImage& image, QColor colour) {
    Ink ink;
    const auto argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() > 0) ++ink.covered;
            // Partly covered pixels count as ink but are left out of the colour comparison, since
            // rounding at the edges could shift their colour.
            if (pixel.alpha() != 255) continue;
            ++ink.opaque;
            // rgb() ignores alpha, so this compares red, green and blue only.
            if (pixel.rgb() != colour.rgb()) ink.all_in_colour = false;
        }
    }
    return ink;
}

TEST(TrayMenuIcons, TopLevelEntriesCarryTheirIconsAndEveryOneDraws) {
    testing::start_offscreen_widgets();
    settings::QuickAction shown{"shown", "Shown", std::nullopt, {}, true, true};
    const auto menu = build_tray_menu(defaults(), {shown});
    const std::vector<std::string> expected{"region-rect", "monitor", "sparkle", "", "copy", "pin",
                                            "", "images", "settings", "keyboard", "", "close"};
    // Asserted so that expected[i] stays in range in the loop.
    ASSERT_EQ(menu.size(), expected.size());
    for (std::size_t i = 0; i < menu.size(); ++i) {
        SCOPED_TRACE(menu[i].label);
        EXPECT_EQ(menu[i].icon, expected[i]);
        // Icons belong to the top level only; entries in a submenu carry none.
        for (const auto& child : menu[i].children) EXPECT_EQ(child.icon, "") << child.label;
        if (menu[i].icon.empty()) continue;
        const auto image = render_tray_menu_icon(menu[i].icon, "#404040", 16);
        ASSERT_FALSE(image.isNull());
        // A 16 pixel square has 256 pixels, so more than 16 with ink rules out a blank image or a
        // few stray dots.
        EXPECT_GT(ink_of(image, QColor("#404040")).covered, 16);
    }
}

TEST(TrayMenuIcons, SideFollowsTheDotsPerInch) {
    // The side is 16 pixels at 96 DPI and grows in proportion, rounded to the nearest: 120 gives
    // 20, and 100 gives 16.67, so 17.
    const std::pair<int, int> cases[] = {{96, 16}, {120, 20}, {144, 24}, {168, 28}, {288, 48}, {100, 17}};
    for (const auto& [dpi, side] : cases) EXPECT_EQ(tray_menu_icon_side(dpi), side) << dpi;
}

TEST(TrayMenuIcons, TintReplacesCurrentColorAndBlack) {
    // Both spellings of the colour are replaced, on nested elements too. Markup with neither comes
    // back unchanged.
    EXPECT_EQ(tint_icon_svg(R"(<g stroke="currentColor" fill="black"><path stroke="currentColor"/></g>)", "#d4d4d4"),
              R"(<g stroke="#d4d4d4" fill="#d4d4d4"><path stroke="#d4d4d4"/></g>)");
    EXPECT_EQ(tint_icon_svg("<svg/>", "#404040"), "<svg/>");
}

// The close icon's cross spans 6..18 of the 24-unit grid: at 20 pixels, drawn uniformly, its
// ink lies within 4..16 and its centre is inked, in exactly the theme's colour.
TEST(TrayMenuIcons, DrawsScaledToTheSideInTheThemeColour) {
    testing::start_offscreen_widgets();
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark);
        const auto colour = tray_menu_icon_color(dark);
        const auto image = render_tray_menu_icon("close", colour, 20);
        ASSERT_EQ(image.size(), QSize(20, 20));
        const auto ink = ink_of(image, QColor(QString::fromUtf8(colour.data(), static_cast<qsizetype>(colour.size()))));
        // Needed beside the colour check, which an empty image would pass.
        EXPECT_GT(ink.opaque, 0);
        EXPECT_TRUE(ink.all_in_colour);
        EXPECT_EQ(image.pixelColor(10, 10).alpha(), 255);
        // The cross runs along the diagonals, so a wrong scale or offset would show there first.
        // Both diagonals are probed near the corners: for edge 2 the points are (2, 2) and (2,
        // 17).
        for (const int edge : {0, 1, 2, 17, 18, 19}) {
            EXPECT_EQ(image.pixelColor(edge, edge).alpha(), 0) << edge;
            EXPECT_EQ(image.pixelColor(edge, 19 - edge).alpha(), 0) << edge;
        }
    }
}

TEST(TrayMenuIcons, AMissingIconGivesNoImage) {
    testing::start_offscreen_widgets();
    EXPECT_TRUE(render_tray_menu_icon("no-such-icon", "#404040", 16).isNull());
    // A side of zero gives a null image even for an icon that exists.
    EXPECT_TRUE(render_tray_menu_icon("close", "#404040", 0).isNull());
}

TEST(TrayTheme, ThemeSettingAndDesktopAppearanceChooseTheMenuColour) {
    struct Case {
        const char* name;
        settings::Theme theme;
        ui::Appearance desktop;
        bool dark;
    };
    const Case cases[] = {
        {"dark on a light desktop", settings::Theme::dark, ui::Appearance::light, true},
        {"light on a dark desktop", settings::Theme::light, ui::Appearance::dark, false},
        {"system, dark desktop", settings::Theme::system, ui::Appearance::dark, true},
        {"system, vibrant dark desktop", settings::Theme::system, ui::Appearance::vibrant_dark, true},
        {"system, light desktop", settings::Theme::system, ui::Appearance::light, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The override stays in force after the call, so it is replaced for each case and cleared
        // after the loop, to keep it from reaching later tests.
        ui::set_appearance_override(c.desktop);
        // An explicit dark or light theme wins over the desktop; only the system theme follows it,
        // and vibrant dark counts as dark.
        EXPECT_EQ(tray_theme_is_dark(c.theme), c.dark);
    }
    ui::set_appearance_override(std::nullopt);
    EXPECT_EQ(tray_menu_icon_color(true), "#d4d4d4");
    EXPECT_EQ(tray_menu_icon_color(false), "#404040");
}

}  // namespace
}  // namespace brivanta::resident
