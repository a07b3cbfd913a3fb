#include "ui/appearance.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brivanta::ui {
namespace {

TEST(Appearance, FollowsTheDesktopThemeSettings) {
    struct Case {
        const char* name;
        platform::DesktopSettings settings;
        Appearance want;
    };
    const Case cases[] = {
        {"no settings manager", {}, Appearance::light},
        {"light theme", {{"Net/ThemeName", std::string("Adwaita")}}, Appearance::light},
        {"dark theme by name", {{"Net/ThemeName", std::string("Adwaita-Dark")}}, Appearance::dark},
        {"explicit dark preference", {{"Gtk/ApplicationPreferDarkTheme", 1}}, Appearance::dark},
        {"preference off", {{"Gtk/ApplicationPreferDarkTheme", 0}}, Appearance::light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appearance_from_settings(c.settings), c.want);
    }
}

TEST(Appearance, OverrideWinsAndNotifiesObservers) {
    // Without a display the desktop reads as light.
    std::vector<Appearance> seen;
    Subscription s = observe_appearance([&](Appearance a) { seen.push_back(a); });
    set_appearance_override(Appearance::dark);
    EXPECT_EQ(system_appearance(), Appearance::dark);
    set_appearance_override(Appearance::dark);
    set_appearance_override(std::nullopt);
    EXPECT_EQ(system_appearance(), Appearance::light);
    EXPECT_EQ(seen, (std::vector<Appearance>{Appearance::dark, Appearance::light}));
}

} // namespace
} // namespace brivanta::ui
