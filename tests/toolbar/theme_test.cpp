/*
 * Checks how a theme mode and the desktop's appearance settle on light or dark, when a change of
 * mode is announced through the change token, and which colours and labels result. The state is a
 * plain value, so no app or window is needed.
 */
#include <gtest/gtest.h>

#include "support/language_scope.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::theme {
namespace {

using ui::Appearance;

TEST(Theme, ModeAndAppearanceResolveTheLightFlag) {
    // Only System looks at the appearance, where the vibrant variants count like the plain ones;
    // Light and Dark override it.
    const struct {
        ThemeMode mode;
        Appearance appearance;
        bool light;
    } cases[] = {
        {ThemeMode::System, Appearance::vibrant_light, true}, {ThemeMode::System, Appearance::vibrant_dark, false},
        {ThemeMode::System, Appearance::dark, false},         {ThemeMode::Light, Appearance::dark, true},
        {ThemeMode::Dark, Appearance::light, false},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve_light(c.mode, c.appearance), c.light);
}

TEST(Theme, SettingTheModeInForceChangesNothing) {
    ThemeState state;
    state.mode = ThemeMode::System;
    state.light = true;
    // Kept from before the first call, so the checks below show whether the token has moved since.
    const auto token = state.change_token;
    EXPECT_FALSE(apply_theme_mode(state, ThemeMode::System, Appearance::light));
    EXPECT_EQ(state.change_token, token);
    // A new mode counts as a change even when the light flag stays.
    EXPECT_TRUE(apply_theme_mode(state, ThemeMode::Light, Appearance::light));
    EXPECT_NE(state.change_token, token);
    EXPECT_TRUE(apply_theme_mode(state, ThemeMode::Dark, Appearance::light));
    EXPECT_FALSE(state.light);
    EXPECT_NE(state.change_token, token);
}

TEST(Theme, PalettesHoldTheDesignedWords) {
    EXPECT_EQ(palette_for(true).accent, 0x126D4Eu);
    EXPECT_EQ(palette_for(false).accent, 0x40CE9Du);
    EXPECT_EQ(palette_for(true).overlay_tint, 0x0000000Fu);
    EXPECT_EQ(palette_for(false).overlay_tint, 0xFFFFFF1Au);
    EXPECT_EQ(palette_for(false).tooltip_background, 0x0B0E12u);
    // Breaks the build when the palette's size changes, for instance when a colour is added.
    static_assert(sizeof(ThemePalette) == 23 * sizeof(std::uint32_t));
    EXPECT_EQ(theme_mode_label(ThemeMode::System), "跟随系统");
    // Labels are looked up per call, so they switch language from here on.
    testing::LanguageScope english{settings::UiLanguage::english};
    EXPECT_EQ(theme_mode_label(ThemeMode::Dark), "Dark");
}

}  // namespace
}  // namespace brivanta::theme
