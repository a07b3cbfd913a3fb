/*
 * Tests how the id of a settings control becomes a stored change, and how tabs and pages are
 * chosen. run_settings_control stores the control's field, brings the draft's working copy and
 * status up to date and calls an effect that notifies the resident; for an id it does not know it
 * returns nullopt. The tests load the file again after a click to show that the change is based on
 * the stored state and touches one field, even with a second process writing. The SettingsTabs
 * tests use no files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "settings_window/settings_controls.hpp"
#include "settings_window/settings_tabs.hpp"
#include "settings_window/settings_view.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

using settings::Settings;

// Sets the home folder and leaves the rest of the environment at its defaults. Callers pass the
// same folder as the data folder, so both lie in the temporary directory.
core::Environment home_in(const std::filesystem::path& folder) {
    core::Environment environment;
    environment.home = folder.string();
    return environment;
}

class SettingsControls : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    testing::TempDataDir dir_;
    const settings::SettingsPlaces places_ = settings::settings_places(dir_.path(), home_in(dir_.path()));
    int notices_ = 0;
    // The second effect counts notices to the resident. The others stay empty, so the theme and
    // language cases also show that a choice is stored without them.
    settings::ChoiceEffects effects_{{}, [this] { ++notices_; }, {}, {}};
};

struct ControlCase {
    std::string id;
    // True when the stored record shows the control's effect.
    std::function<bool(const Settings&)> stored;
    std::string status;
    // Whether the control then shows selected (a switch: on).
    bool selected = true;
};

TEST_F(SettingsControls, EachControlStoresItsOwnFieldAndTellsTheResident) {
    using namespace settings;
    const std::string saved = "Saved. New capture sessions use these settings.";
    // Each row names a value that differs from the default, since it starts from default settings.
    // The magnifier, auto-adsorb and pin-restore switches are on by default, so one click turns
    // them off and they expect selected to be false. Turning translation off stores an empty
    // profile, and the "off" option then shows as selected.
    const ControlCase cases[] = {
        {"settings-theme-dark", [](const Settings& s) { return s.theme == Theme::dark; }, "Theme saved and applied."},
        {"settings-language-en", [](const Settings& s) { return s.language == UiLanguage::english; },
         "Language saved and applied."},
        {"settings-ocr-profile-small", [](const Settings& s) { return s.ocr_profile == OcrProfile::small; },
         "OCR model set to Small for the next recognition."},
        {"settings-ocr-warmup-always", [](const Settings& s) { return s.ocr_warmup == OcrWarmup::always; }, saved},
        {"settings-remote-display-off", [](const Settings& s) { return s.remote_display == RemoteDisplayMode::off; },
         saved},
        {"settings-pin-anchor-center", [](const Settings& s) { return s.pin_zoom_anchor == PinZoomAnchor::center; },
         saved},
        {"settings-pin-title-top", [](const Settings& s) { return s.pin_title_position == PinTitlePosition::top; },
         saved},
        {"settings-translation-target-zh-cn", [](const Settings& s) { return s.translate_target == "zh-CN"; },
         "Saved: translate into Simplified Chinese, used for the next translation."},
        {"settings-translation-translate-option-off", [](const Settings& s) { return s.translate_profile.empty(); },
         "Text translation is off."},
        {"settings-translation-formula-option-index", [](const Settings& s) { return s.formula_profile == "index"; },
         "Saved: Formula recognition uses Index Translate (bilibili) from the next use."},
        // Switches invert what is stored, each from its default.
        {"settings-magnifier", [](const Settings& s) { return !s.magnifier; }, saved, false},
        {"settings-guides", [](const Settings& s) { return s.guides; }, saved},
        {"settings-auto-adsorb", [](const Settings& s) { return !s.auto_adsorb; }, saved, false},
        {"settings-cursor", [](const Settings& s) { return s.include_cursor; }, saved},
        {"settings-text-copy-only", [](const Settings& s) { return s.text_capture_copy_only; }, saved},
        {"settings-pin-restore", [](const Settings& s) { return !s.restore_closed_pins; }, saved, false},
        {"settings-history", [](const Settings& s) { return s.history; }, saved},
    };
    int expected_notices = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A new folder for each row keeps earlier rows out of the file; otherwise the comparison
        // with the defaults at the end of the loop would fail.
        testing::TempDataDir dir;
        const auto places = settings_places(dir.path(), home_in(dir.path()));
        const Settings defaults = load_settings(places);
        SettingsDraft draft{defaults, std::nullopt};
        // Guards the table: if the value were already the default, the row would pass without
        // anything being stored.
        ASSERT_FALSE(c.stored(draft.working));
        ASSERT_EQ(run_settings_control(draft, places, c.id, effects_), std::optional<bool>(true));
        ++expected_notices;
        Settings stored = load_settings(places);
        EXPECT_TRUE(c.stored(stored));
        EXPECT_TRUE(c.stored(draft.working));
        EXPECT_EQ(settings_control_selected(draft.working, c.id), std::optional<bool>(c.selected));
        ASSERT_TRUE(draft.status);
        EXPECT_EQ(draft.status->en, c.status);
        // The counter belongs to the fixture and runs on across the rows, so a control that
        // notifies twice or not at all shows up at its own row.
        EXPECT_EQ(notices_, expected_notices);
        // Nothing else changed: putting the one field back gives the defaults.
        stored.theme = defaults.theme;
        stored.language = defaults.language;
        stored.ocr_profile = defaults.ocr_profile;
        stored.ocr_warmup = defaults.ocr_warmup;
        stored.remote_display = defaults.remote_display;
        stored.pin_zoom_anchor = defaults.pin_zoom_anchor;
        stored.pin_title_position = defaults.pin_title_position;
        stored.translate_target = defaults.translate_target;
        stored.translate_profile = defaults.translate_profile;
        stored.formula_profile = defaults.formula_profile;
        // Assigns just the SettingsToggles base part, which puts all the switches back in one
        // step. A row for a field outside that base needs its own line above, or the comparison
        // below fails.
        static_cast<SettingsToggles&>(stored) = defaults;
        EXPECT_EQ(settings_to_file(stored), settings_to_file(defaults));
    }
    SettingsDraft draft{load_settings(places_), std::nullopt};
    // Neither id belongs here: the first is a quick action, the second has a known beginning but a
    // language that is not offered. Both must give nullopt and send no notice.
    EXPECT_EQ(run_settings_control(draft, places_, "quick-finish-copy", effects_), std::nullopt);
    EXPECT_EQ(run_settings_control(draft, places_, "settings-translation-target-xx", effects_), std::nullopt);
    EXPECT_EQ(notices_, expected_notices);
}

TEST_F(SettingsControls, ASwitchClickedTwiceSavesTwiceAndStaysOnStoredState) {
    settings::SettingsDraft draft{settings::load_settings(places_), std::nullopt};
    // The window's copy says guides are on, but the file says off: the click inverts the file.
    draft.working.guides = true;
    // The file goes from off to on. Inverting the window's own copy, which says on, would have
    // stored off instead.
    ASSERT_EQ(run_settings_control(draft, places_, "settings-guides", effects_), std::optional<bool>(true));
    EXPECT_TRUE(settings::load_settings(places_).guides);
    // The file now says on, so the second click stores off and the working copy follows it.
    ASSERT_EQ(run_settings_control(draft, places_, "settings-guides", effects_), std::optional<bool>(true));
    EXPECT_FALSE(settings::load_settings(places_).guides);
    EXPECT_FALSE(draft.working.guides);
    EXPECT_EQ(notices_, 2);
}

// Another process stores its own fields while the window stores switches: every write of both
// survives, as each save re-reads the file under its lock and writes only its field.
TEST_F(SettingsControls, ConcurrentWriterInAnotherProcessKeepsItsFields) {
    // Writes the file before the fork, so both processes start from the same existing record.
    ASSERT_TRUE(settings::save_settings(places_, settings::load_settings(places_)));
    constexpr int kRounds = 15;
    constexpr int kAttempts = 50;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Failed expectations in the child would not reach the parent's test result, so the child
    // counts failures and reports them through its exit code.
    if (child == 0) {
        int failures = 0;
        for (int round = 0; round < kRounds; ++round) {
            // A busy lock is retried, as the window's user would; any other failure counts.
            for (int attempt = 0; attempt < kAttempts; ++attempt) {
                // The first callback changes the freshly read settings; the second copies just the
                // target language into the file record, so the parent's cursor switch is not
                // overwritten.
                const auto stored = settings::update_stored_settings(
                    places_, [&](Settings& fresh) { fresh.translate_target = "target-" + std::to_string(round); },
                    [](settings::SettingsFile& file, const Settings& fresh) { file.translate_target = fresh.translate_target; });
                if (stored) break;
                // A busy lock counts as a failure only on the last attempt. One round may add
                // several failures, but all that matters at the end is whether the count is zero.
                if (stored.error().kind() != core::ErrorKind::busy || attempt + 1 == kAttempts) ++failures;
            }
        }
        ::_exit(failures == 0 ? 0 : 1);
    }
    settings::SettingsDraft draft{settings::load_settings(places_), std::nullopt};
    int saved = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            // A round ends at its first success, so it flips the cursor switch once. An attempt
            // that stored the flip without returning true would upset the parity checked at the
            // end.
            if (run_settings_control(draft, places_, "settings-cursor", effects_) == std::optional<bool>(true)) {
                ++saved;
                break;
            }
        }
    }
    int status = 0;
    // Waits for the child before the file is read again, so its last write is included.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended normally rather than by a signal, hence
    // this check first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(saved, kRounds);
    const Settings stored = settings::load_settings(places_);
    // Rounds count from 0, so the child's last value is "target-14".
    EXPECT_EQ(stored.translate_target, "target-" + std::to_string(kRounds - 1));
    // The switch is off by default, and 15 flips, an odd number, leave it on. A lost or doubled
    // flip would leave it off.
    EXPECT_EQ(stored.include_cursor, kRounds % 2 == 1);
}

TEST(SettingsTabs, ElementIdsFindTheirTab) {
    // The beginning of an id does not settle its tab: "pin-hotkey-group-1" is on the hotkeys tab,
    // not the pin tab, and "settings-ocr-profile-small" is on the capture tab while
    // "settings-ocr-warmup-off" is on none.
    const std::pair<std::string_view, SettingsTab> cases[] = {
        {"settings-theme-dark", SettingsTab::general},      {"settings-language-en", SettingsTab::general},
        {"settings-autostart-relocate", SettingsTab::general}, {"settings-history", SettingsTab::general},
        {"settings-pin-restore", SettingsTab::pin},         {"settings-translation-target", SettingsTab::translation},
        {"hotkey-capture", SettingsTab::hotkeys},           {"pin-hotkey-group-1", SettingsTab::hotkeys},
        {"settings-save-apply", SettingsTab::save},         {"toolbar-reset", SettingsTab::toolbar},
        {"settings-ocr-profile-small", SettingsTab::capture}, {"settings-cursor", SettingsTab::capture},
        // Listed nowhere: the preload and remote rows and the quick actions.
        {"settings-ocr-warmup-off", SettingsTab::none},     {"settings-remote-display-auto", SettingsTab::none},
        {"quick-finish-copy", SettingsTab::none},
    };
    for (const auto& [id, tab] : cases) EXPECT_EQ(find_settings_tab_for_element(id), tab) << id;
    EXPECT_EQ(settings_tab_title(SettingsTab::toolbar).en, "Toolbar");
    // Having no tab gives the title of the general tab, the one a window opens on when no tab is
    // asked for.
    EXPECT_EQ(settings_tab_title(SettingsTab::none).en, "General");
}

// Where a window opens and what a page request does: the pins and library pages are not shown by
// this window, so asking for them shows the settings page; a tab opens the settings page on it.
TEST(SettingsTabs, NavigationOpensOnShownPagesOnly) {
    struct Case {
        SettingsPage page;
        SettingsTab tab;
        SettingsPage opens;
        SettingsTab on;
    };
    // Columns are the page and tab asked for, then the page and tab shown. In the last row a tab
    // is named together with the help page, and the tab wins: the settings page opens on it.
    const Case cases[] = {
        {SettingsPage::none, SettingsTab::none, SettingsPage::settings, SettingsTab::general},
        {SettingsPage::help, SettingsTab::none, SettingsPage::help, SettingsTab::general},
        {SettingsPage::pins, SettingsTab::none, SettingsPage::settings, SettingsTab::general},
        {SettingsPage::library, SettingsTab::none, SettingsPage::settings, SettingsTab::general},
        {SettingsPage::help, SettingsTab::hotkeys, SettingsPage::settings, SettingsTab::hotkeys},
    };
    for (const auto& c : cases) {
        const SettingsNavigation navigation(c.page, c.tab);
        EXPECT_EQ(navigation.page(), c.opens) << static_cast<int>(c.page);
        EXPECT_EQ(navigation.tab(), c.on) << static_cast<int>(c.page);
    }
    SettingsNavigation navigation(SettingsPage::settings, SettingsTab::none);
    // The switch calls return whether the view changed. The library request falls back to the
    // settings page, which is already showing, so it returns false, as does asking for help twice.
    EXPECT_FALSE(navigation.switch_page(SettingsPage::library));
    EXPECT_TRUE(navigation.switch_page(SettingsPage::help));
    EXPECT_FALSE(navigation.switch_page(SettingsPage::help));
    // A tab from the help page goes back to the settings page, even on the current tab.
    EXPECT_TRUE(navigation.switch_tab(SettingsTab::general));
    EXPECT_EQ(navigation.page(), SettingsPage::settings);
    EXPECT_FALSE(navigation.switch_tab(SettingsTab::general));
}

}  // namespace
}  // namespace brivanta::settings_window
