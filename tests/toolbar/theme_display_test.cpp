#include <gtest/gtest.h>

#include <cstdlib>

#include "toolbar/theme.hpp"
#include "ui/app.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::theme {
namespace {

using ThemeDisplay = ui::testing::UiDisplayTest;

// A stored "system" language follows the process's locale (here its BRIVANTA_LANGUAGE), as the
// program's entry resolved it, not an empty environment's English; the stored theme becomes the
// process's mode.
TEST_F(ThemeDisplay, TheStateTakesTheStoredThemeAndResolvesTheLanguageAsTheEntryDoes) {
    ::setenv("BRIVANTA_LANGUAGE", "zh", 1);
    settings::resolve_ui_language(settings::UiLanguage::english);
    ensure_theme_state(*app_, [] { return ThemeSettings{ThemeMode::Dark, settings::UiLanguage::system}; });
    ::unsetenv("BRIVANTA_LANGUAGE");
    EXPECT_FALSE(settings::ui_language_is_english());
    EXPECT_EQ(current_theme_mode(*app_), ThemeMode::Dark);
    EXPECT_FALSE(theme_is_light(*app_));
}

}  // namespace
}  // namespace brivanta::theme
