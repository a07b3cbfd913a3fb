/*
 * Runs HotkeyPage through whole recordings against a temporary settings directory and checks both
 * what the page reports and what reaches the disk. A recording starts for a command or for a quick
 * action id and then receives one combination, which is saved, refused or taken as a cancel. A
 * saved command binding leaves a pending wait, identified by a stamp, that a registration report
 * or a timeout ends; a quick action is stored through the QuickActionsList given to the page. The
 * expected values are mostly read back from the files, so a change held only in the page's memory
 * would not pass.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/global_hotkeys.hpp"
#include "settings/command_binding.hpp"
#include "settings/hotkey.hpp"
#include "settings/hotkey_slots.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/hotkey_page.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

using settings::AppCommand;
using settings::Hotkey;

constexpr std::uint32_t kKeyK = 0x4B;
constexpr std::uint32_t kKeyL = 0x4C;
constexpr std::uint32_t kCtrlShift = settings::kCtrl | settings::kShift;

// Status texts are compared in English, and the language is shared by the whole test process, so
// TearDown has to set Chinese again for the tests that follow.
class HotkeyPageTest : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    // The callbacks capture the fixture, so the returned page must not outlive the test body. They
    // count or record every notice, which lets a test assert that a refused change told nobody.
    HotkeyPage page() {
        return HotkeyPage({places_, [this] { ++settings_notices_; },
                           [this](bool start) { recording_notices_.push_back(start); }, [this] { return ++clock_; }});
    }
    settings::Settings stored() const { return settings::load_settings(places_); }

    testing::TempDataDir dir_;
    // Has to stay below dir_: members are initialised in declaration order and this lambda reads
    // dir_. Pointing home into the same directory keeps paths derived from it inside the temporary
    // tree.
    const settings::SettingsPlaces places_ = [this] {
        core::Environment environment;
        environment.home = dir_.path().string();
        return settings::settings_places(dir_.path(), environment);
    }();
    int settings_notices_ = 0;
    std::vector<bool> recording_notices_;
    // Raised before it is returned, so the first stamp taken is 101 and each later one is larger.
    // No two saves in a test can share a stamp.
    std::uint64_t clock_ = 100;
};

TEST_F(HotkeyPageTest, ARecordedCombinationSavesOnlyThatCommandAndAwaitsTheReport) {
    // Built before the outside save below, so anything the page has already read is out of date by
    // the time it records. Writing that older copy back whole would lose the pin_restore binding.
    auto hotkeys = page();
    // Another process binds a different command after the window opened.
    ASSERT_TRUE(settings::save_hotkey_settings(
        places_, settings::settings_with_command_mode(stored(), AppCommand::pin_restore, 3, Hotkey{settings::kAlt, 0x52}),
        AppCommand::pin_restore));

    hotkeys.start_recording(AppCommand::capture_region);
    EXPECT_EQ(hotkeys.recording(), AppCommand::capture_region);
    hotkeys.apply_recorded_hotkey(kCtrlShift, kKeyK);

    EXPECT_EQ(hotkeys.recording(), std::nullopt);
    // One start notice and one stop notice, in that order; a missing false would leave the
    // listener believing that a recording is still running.
    EXPECT_EQ(recording_notices_, (std::vector<bool>{true, false}));
    EXPECT_EQ(settings_notices_, 1);
    const auto now = stored();
    // Mode 3 is a recorded combination. The other tests here show 4 for a command switched off and
    // 5 for one that follows its default.
    EXPECT_EQ(settings::lookup_command_hotkey_mode(now, AppCommand::capture_region), 3);
    EXPECT_EQ(settings::effective_command_hotkey(now, AppCommand::capture_region), (Hotkey{kCtrlShift, kKeyK}));
    EXPECT_EQ(settings::effective_command_hotkey(now, AppCommand::pin_restore), (Hotkey{settings::kAlt, 0x52}));
    EXPECT_EQ(hotkeys.status()->en, "Saved; waiting for the tray to register the hotkey…");
    ASSERT_TRUE(hotkeys.pending());
    // clock_ starts at 100 and the save takes the first stamp, hence 101. A second clock call
    // before this point would change the number.
    EXPECT_EQ(hotkeys.pending()->stamp, 101u);
    EXPECT_EQ(settings::requested_bindings_signature(hotkeys.pending()->saved),
              settings::requested_bindings_signature(now));

    // No report yet: the wait goes on; a refusal marks the row and shows the resident's text.
    EXPECT_FALSE(hotkeys.check_registration(std::nullopt));
    // The return value tells whether the wait is over: false for a missing report, true for a
    // refusal as much as for a success. The refused binding is not checked as rolled back here,
    // only marked on its row.
    EXPECT_TRUE(hotkeys.check_registration(HotkeyStatusReport{false, "Ctrl+Shift+K is taken"}));
    EXPECT_EQ(hotkeys.status()->en, "Ctrl+Shift+K is taken");
    ASSERT_TRUE(hotkeys.row_error());
    EXPECT_EQ(hotkeys.row_error()->command, AppCommand::capture_region);
    EXPECT_FALSE(hotkeys.pending());
}

struct KeyCase {
    std::string name;
    std::uint32_t modifiers;
    std::uint32_t key;
    // The stored mode and hotkey of capture.region afterwards; none when nothing was saved.
    std::optional<std::uint8_t> mode;
    std::optional<Hotkey> hotkey;
    std::string status;
    // Also the expected presence of a row error: a refusal keeps the recording open and marks the
    // row, while a cancel or a save does neither.
    bool still_recording;
};

// Modifiers decide what Backspace means. With modifiers 0 it switches the command off (mode 4, no
// hotkey), but Ctrl+Backspace is an ordinary combination and is stored as mode 3. Escape cancels
// even with Ctrl held.
TEST_F(HotkeyPageTest, EscapeCancelsBackspaceDisablesAndInvalidKeysKeepRecording) {
    const std::string waiting = "Saved; waiting for the tray to register the hotkey…";
    const KeyCase cases[] = {
        {"esc with modifiers", settings::kCtrl, 0x1B, std::nullopt, std::nullopt,
         "Recording canceled; the previous hotkey is kept.", false},
        {"backspace alone", 0, 0x08, 4, std::nullopt, waiting, false},
        {"ctrl+backspace", settings::kCtrl, 0x08, 3, Hotkey{settings::kCtrl, 0x08}, waiting, false},
        {"letter alone", 0, kKeyK, std::nullopt, std::nullopt,
         "Letter, digit and punctuation hotkeys need Ctrl, Alt, Shift or Win; try another combination, or Esc to cancel.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory of its own for each case, because a binding saved by one case would
        // otherwise be the starting state of the next.
        testing::TempDataDir dir;
        core::Environment environment;
        environment.home = dir.path().string();
        const auto places = settings::settings_places(dir.path(), environment);
        // The two notice callbacks are empty, so the page must work without listeners. The clock
        // can stand still at 7 because each page saves at most once.
        HotkeyPage hotkeys({places, {}, {}, [] { return std::uint64_t{7}; }});
        const auto before = settings::load_settings(places);
        hotkeys.start_recording(AppCommand::capture_region);
        hotkeys.apply_recorded_hotkey(c.modifiers, c.key);
        const auto after = settings::load_settings(places);
        if (c.mode) {
            EXPECT_EQ(settings::lookup_command_hotkey_mode(after, AppCommand::capture_region), *c.mode);
            EXPECT_EQ(settings::effective_command_hotkey(after, AppCommand::capture_region), c.hotkey);
        } else {
            // Compares the whole serialised settings rather than one command, so a cancel or
            // refusal that altered some other field would fail too.
            EXPECT_EQ(settings::settings_to_file(after), settings::settings_to_file(before));
        }
        EXPECT_EQ(hotkeys.status()->en, c.status);
        EXPECT_EQ(hotkeys.recording().has_value(), c.still_recording);
        EXPECT_EQ(hotkeys.row_error().has_value(), c.still_recording);
    }
}

// The conflict check has to look across both stores: the combination is held in the quick action
// file while the recording is for a command kept in the settings.
TEST_F(HotkeyPageTest, AQuickActionHoldingTheCombinationRefusesItAndNamesTheCommandFirst) {
    auto actions = settings::default_quick_actions();
    ASSERT_FALSE(actions.empty());
    actions.front().hotkey = Hotkey{kCtrlShift, kKeyK};
    actions.front().enabled = true;
    // Saved before the page is built, so the conflict is on disk from the page's first read. The
    // action is also enabled above, as a disabled one might not count as holding its hotkey.
    ASSERT_TRUE(settings::save_quick_actions(places_.data_dir, actions));
    auto hotkeys = page();
    const auto before = stored();
    hotkeys.start_recording(AppCommand::pin_restore);
    hotkeys.apply_recorded_hotkey(kCtrlShift, kKeyK);
    EXPECT_EQ(settings::settings_to_file(stored()), settings::settings_to_file(before));
    EXPECT_EQ(settings_notices_, 0);
    ASSERT_TRUE(hotkeys.status());
    EXPECT_TRUE(hotkeys.status()->en.starts_with("Restore last closed pin (Ctrl+Shift+K) conflicts with "))
        << hotkeys.status()->en;
    EXPECT_TRUE(hotkeys.status()->en.ends_with(" (Ctrl+Shift+K); choose another shortcut."));
    EXPECT_EQ(hotkeys.row_error()->command, AppCommand::pin_restore);
    // Mode 4 means the command is still off in the page's edited settings. Had the refused
    // combination slipped in, this would read 3.
    EXPECT_EQ(settings::lookup_command_hotkey_mode(hotkeys.edited(), AppCommand::pin_restore), 4);
}

TEST_F(HotkeyPageTest, ResetStoresTheDefaultModeAndTheTimeoutOnlyEndsItsOwnWait) {
    auto hotkeys = page();
    hotkeys.start_recording(AppCommand::capture_region);
    hotkeys.apply_recorded_hotkey(kCtrlShift, kKeyK);
    // Kept before the reset, which starts a new wait with a larger stamp and replaces this one in
    // pending().
    const auto first = hotkeys.pending()->stamp;
    hotkeys.reset_binding(AppCommand::capture_region);
    EXPECT_EQ(settings::lookup_command_hotkey_mode(stored(), AppCommand::capture_region), 5);
    // With mode 5 the effective hotkey comes from the command's default, here Ctrl+1, and no
    // longer from the recorded Ctrl+Shift+K.
    EXPECT_EQ(settings::effective_command_hotkey(stored(), AppCommand::capture_region), (Hotkey{settings::kCtrl, 0x31}));
    // The first save's wait ends without touching the second's.
    hotkeys.registration_timed_out(first);
    ASSERT_TRUE(hotkeys.pending());
    // A timeout carrying the current stamp ends the wait but reports the binding as saved; the
    // file is not rolled back when the tray stays silent.
    hotkeys.registration_timed_out(hotkeys.pending()->stamp);
    EXPECT_FALSE(hotkeys.pending());
    EXPECT_EQ(hotkeys.status()->en,
              "Saved; the tray did not respond. It may not be running; the hotkey applies once it starts.");
    hotkeys.clear_binding(AppCommand::capture_region);
    EXPECT_EQ(settings::command_binding(stored(), AppCommand::capture_region), std::nullopt);
}

// What the display would be asked to grab, in the resident's words.
class SeenRegistrar final : public settings::HotkeyRegistrar {
public:
    // Answers with success and keeps the requests in call order. The slot id is ignored, so the
    // test compares only modifiers and keys.
    core::Result<void> register_hotkey(int, const settings::HotkeyRegistration& registration) override {
        registered.push_back(registration);
        return {};
    }
    core::Result<void> unregister_hotkey(int) override { return {}; }
    void discard_pending_presses() override {}
    std::vector<settings::HotkeyRegistration> registered;
};

TEST_F(HotkeyPageTest, AHotkeyRecordedForAQuickActionIsTheOneTheResidentRegisters) {
    // Declared before the page, which holds a pointer to it, so that it is destroyed after the
    // page.
    QuickActionsList actions{places_, [this] { ++settings_notices_; }};
    HotkeyPage hotkeys({places_, [this] { ++settings_notices_; },
                        [this](bool start) { recording_notices_.push_back(start); }, [this] { return ++clock_; }, &actions});
    hotkeys.start_quick_action_recording("copy");
    EXPECT_TRUE(hotkeys.is_recording());
    EXPECT_EQ(hotkeys.recording(), std::nullopt);  // no command row is marked
    EXPECT_EQ(hotkeys.recording_quick_action(), "copy");
    EXPECT_EQ(hotkeys.status()->en, "Recording action hotkey; Esc cancels, Backspace disables.");
    hotkeys.apply_recorded_hotkey(kCtrlShift, kKeyL);
    EXPECT_FALSE(hotkeys.is_recording());
    EXPECT_EQ(recording_notices_, (std::vector<bool>{true, false}));
    EXPECT_EQ(hotkeys.status()->en, "Quick actions saved for the next capture.");

    // The resident reads the file and asks the display for Ctrl+Shift+L, auto-repeat left out.
    const auto stored_actions = settings::load_quick_actions(places_.data_dir);
    const auto* copy = settings::find_quick_action(stored_actions, "copy");
    // The pointer is tested first, so a missing action fails the assertion instead of being
    // dereferenced on the next lines.
    ASSERT_TRUE(copy && copy->hotkey && copy->enabled);
    SeenRegistrar display;
    auto slot = settings::quick_action_hotkey_slot(0);
    ASSERT_TRUE(settings::update_hotkey_slot(slot, settings::registration_of(*copy->hotkey), display));
    // A command recorded on the same page takes the same way.
    hotkeys.start_recording(AppCommand::capture_region);
    hotkeys.apply_recorded_hotkey(kCtrlShift, kKeyK);
    const auto command = settings::command_hotkey_registration(stored(), AppCommand::capture_region);
    ASSERT_TRUE(command);
    // The platform's modifier bits, not the settings' kCtrl and kShift. The conversion to a
    // registration maps them and adds the no-repeat bit, so leaving that bit out would fail both
    // comparisons.
    const std::uint32_t ctrl_shift = platform::kHotkeyControl | platform::kHotkeyShift | platform::kHotkeyNoRepeat;
    // Only the quick action went through a slot. The command's registration was computed but not
    // sent to the display, so the list holds one entry.
    EXPECT_EQ(display.registered, (std::vector<settings::HotkeyRegistration>{{ctrl_shift, kKeyL}}));
    EXPECT_EQ(*command, (settings::HotkeyRegistration{ctrl_shift, kKeyK}));

    hotkeys.clear_quick_action_hotkey("copy");
    EXPECT_EQ(settings::find_quick_action(settings::load_quick_actions(places_.data_dir), "copy")->hotkey, std::nullopt);
    EXPECT_EQ(hotkeys.status()->en, "Quick actions saved for the next capture.");
}

// A refused combination leaves the recording running so that the user can try another, and the
// action keeps its earlier Alt hotkey. Only Escape and a successful save end it.
TEST_F(HotkeyPageTest, AQuickActionRecordingKeepsGoingAfterARefusal) {
    struct Case {
        std::string name;
        std::uint32_t modifiers;
        std::uint32_t key;
        std::string status;  // a prefix of it
        bool still_recording;
        std::optional<Hotkey> stored;
    };
    const Case cases[] = {
        {"esc", settings::kShift, 0x1B, "Recording canceled; previous hotkey kept.", false, Hotkey{settings::kAlt, 0x70}},
        {"letter alone", 0, kKeyK, "Letter, digit and punctuation hotkeys need Ctrl, Alt, Shift or Win", true,
         Hotkey{settings::kAlt, 0x70}},
        // Ctrl+1 is the region capture's own binding.
        {"a command's binding", settings::kCtrl, 0x31, "Capture (Ctrl+1) conflicts with ", true, Hotkey{settings::kAlt, 0x70}},
        {"backspace alone", 0, 0x08, "Quick actions saved for the next capture.", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = settings::default_quick_actions();
        list[1].hotkey = Hotkey{settings::kAlt, 0x70};
        // Written again for every case, since the Backspace case removes the hotkey the others
        // expect to find.
        ASSERT_TRUE(settings::save_quick_actions(places_.data_dir, list));
        QuickActionsList actions{places_, {}};
        // No clock is given either, although the Backspace case does save: storing a quick action
        // must work without one.
        HotkeyPage hotkeys({places_, {}, {}, {}, &actions});
        hotkeys.start_quick_action_recording("copy");
        hotkeys.apply_recorded_hotkey(c.modifiers, c.key);
        EXPECT_TRUE(hotkeys.status()->en.starts_with(c.status)) << hotkeys.status()->en;
        EXPECT_EQ(hotkeys.is_recording(), c.still_recording);
        // Row errors belong to command rows, so a refusal for a quick action shows up in the
        // status text alone.
        EXPECT_FALSE(hotkeys.row_error());
        EXPECT_EQ(settings::find_quick_action(settings::load_quick_actions(places_.data_dir), "copy")->hotkey, c.stored);
    }
    QuickActionsList actions{places_, {}};
    HotkeyPage hotkeys({places_, {}, {}, {}, &actions});
    hotkeys.start_quick_action_recording("copy");
    // Trigger combinations are refused for quick actions whatever they hold; like other refusals,
    // this leaves the recording open.
    hotkeys.apply_trigger_binding(settings::TriggerCombination{});
    EXPECT_TRUE(hotkeys.status()->en.starts_with("Quick actions only support Ctrl / Alt / Shift / Win with a key"));
    EXPECT_TRUE(hotkeys.is_recording());
}

}  // namespace
}  // namespace brivanta::settings_window
