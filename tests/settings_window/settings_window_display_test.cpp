#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/global_hotkeys.hpp"
#include "save/save_store.hpp"
#include "platform/process.hpp"
#include "platform/window_lookup.hpp"
#include "settings/command_binding.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/service_profiles.hpp"
#include "settings_window/hotkey_status_report.hpp"
#include "settings_window/hotkeys_tab.hpp"
#include "settings_window/open_settings_window.hpp"
#include "settings_window/resident_notices.hpp"
#include "settings_window/settings_view.hpp"
#include "settings_window/settings_window_registry.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/app.hpp"

// The settings window beside the real resident program on a display of its own: a combination
// recorded with real key presses is stored, the resident registers it and says so, and a
// combination another client holds is reported as taken on its row.
namespace brivanta::settings_window {
namespace {

using namespace std::chrono_literals;
using settings::AppCommand;

std::filesystem::path build_dir() { return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path(); }

void xdotool(std::vector<std::string> arguments) {
    auto process = platform::Process::spawn({"/usr/bin/xdotool", std::move(arguments), {}});
    ASSERT_TRUE(process) << process.error().message().en;
    auto code = process->wait(10'000);
    ASSERT_TRUE(code && code->has_value());
    EXPECT_EQ(**code, 0);
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the app's loop until `done` holds or the time is up.
bool run_until(ui::App& app, const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    bool held = false;
    ui::Task poll;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    app.run([&](ui::App& running) {
        poll = ui::timer_repeat(50, [&] {
            held = done();
            if (held || std::chrono::steady_clock::now() > deadline) running.quit();
        });
    });
    return held;
}

// A click on the control `id` of the settings window with real pointer input; a control outside
// the page's visible part is scrolled to with the wheel first, as a user would.
void click_control(ui::App& app, ui::Window& window, const std::function<SettingsView*()>& view, const std::string& id) {
    const auto bounds = window.physical_bounds();
    const float scale = window.scale_factor();
    const float height = static_cast<float>(window.viewport_size().height);
    for (int turn = 0; turn < 60; ++turn) {
        const auto at = view()->probes().find(id);
        if (!at || (at->y > 40 && at->y < height - 60)) break;
        xdotool({"mousemove", std::to_string(bounds.x + static_cast<int>(static_cast<float>(bounds.width) * 0.6f)),
                 std::to_string(bounds.y + static_cast<int>(static_cast<float>(bounds.height) / 2)), "click",
                 at->y >= height - 60 ? "5" : "4"});
        const float before = at->y;
        // A page that cannot scroll further leaves the control where it is.
        if (!run_until(app, [&] {
                const auto now = view()->probes().find(id);
                return !now || now->y != before;
            }, 1s))
            break;
    }
    const auto centre = view()->probes().find(id);
    ASSERT_TRUE(centre) << id;
    xdotool({"mousemove", std::to_string(bounds.x + static_cast<int>(centre->x * scale)),
             std::to_string(bounds.y + static_cast<int>(centre->y * scale)), "click", "1"});
}

class SettingsWindowDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.data_dir = dir_.path().string();
        environment_.home = dir_.path().string();
        environment_.language = "en";
        auto resident = platform::Process::spawn({build_dir() / "lumetra",
                                                  {},
                                                  {dir_.environment_entry(), "BRIVANTA_CAPTURE_STANDBY=0",
                                                   "BRIVANTA_LANGUAGE=" + resident_language_}});
        ASSERT_TRUE(resident) << resident.error().message().en;
        resident_.emplace(std::move(*resident));
        for (int i = 0; i < 400 && !std::filesystem::exists(status_file()); ++i) std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(std::filesystem::exists(status_file()));
        settings::resolve_ui_language(settings::UiLanguage::english);
        auto app = ui::App::create();
        ASSERT_TRUE(app) << app.error().message().en;
        app_ = std::move(*app);
    }
    void TearDown() override {
        app_.reset();
        if (resident_) {
            (void)resident_->kill(SIGTERM);
            (void)resident_->wait(10'000);
        }
    }

    std::filesystem::path status_file() const { return dir_.path() / kHotkeyStatusFileName; }
    std::string status_value(std::string_view key) const {
        return std::string(find_ini_value(read_text(status_file()), key).value_or(""));
    }

    SettingsView* view() {
        auto* window = handle_ ? app_->window(*handle_) : nullptr;
        return window ? dynamic_cast<SettingsView*>(&window->root()) : nullptr;
    }

    void open_hotkeys_tab() {
        ASSERT_TRUE(run_until(*app_, [&] {
            if (!handle_) {
                const SettingsViewServices services{environment_, settings::settings_places(dir_.path(), environment_)};
                auto opened = open_main_window_page(*app_, services, SettingsPage::settings, SettingsTab::hotkeys);
                if (!opened || !*opened) return false;
                handle_ = **opened;
            }
            auto* window = app_->window(*handle_);
            return window->is_active() && view()->probes().find(hotkey_control_id(AppCommand::capture_region, "record"));
        }));
    }

    // A click on the control with real pointer input.
    void click(const std::string& id) { click_control(*app_, *app_->window(*handle_), [this] { return view(); }, id); }

    std::string resident_language_ = "en";
    testing::TempDataDir dir_;
    core::Environment environment_;
    std::optional<platform::Process> resident_;
    std::unique_ptr<ui::App> app_;
    std::optional<ui::WindowHandle> handle_;
};

TEST_F(SettingsWindowDisplay, RecordedCombinationIsStoredAndRegisteredAndATakenOneIsReported) {
    open_hotkeys_tab();
    click(hotkey_control_id(AppCommand::capture_region, "record"));
    ASSERT_TRUE(run_until(*app_, [&] { return view()->hotkeys().recording() == AppCommand::capture_region; }));
    xdotool({"key", "ctrl+shift+k"});
    const auto places = settings::settings_places(dir_.path(), environment_);
    ASSERT_TRUE(run_until(*app_, [&] {
        return !view()->hotkeys().pending() && view()->draft().status &&
               settings::effective_command_hotkey(settings::load_settings(places), AppCommand::capture_region) ==
                   settings::Hotkey{settings::kCtrl | settings::kShift, 0x4B};
    }));
    EXPECT_FALSE(view()->hotkeys().recording());
    EXPECT_FALSE(view()->hotkeys().row_error());
    EXPECT_EQ(status_value("ok"), "true");
    EXPECT_EQ(status_value("requested"), settings::requested_bindings_signature(settings::load_settings(places)));
    EXPECT_NE(status_value("message").find("Ctrl+Shift+K"), std::string::npos) << status_value("message");
    // The window shows the resident's own answer, not the no-answer message.
    EXPECT_EQ(view()->draft().status->en, status_value("message"));

    // Another client holds Ctrl+Shift+J: the resident cannot register it and the row says so.
    // The holder's grab takes that key from the display, so the window is handed it directly.
    auto holder = platform::GlobalHotkeys::open();
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->register_hotkey(1, platform::kHotkeyControl | platform::kHotkeyShift, 0x6a));
    click(hotkey_control_id(AppCommand::pin_restore, "record"));
    ASSERT_TRUE(run_until(*app_, [&] { return view()->hotkeys().recording() == AppCommand::pin_restore; }));
    ui::KeyDownEvent key{"j", "J", {}, false};
    key.modifiers.control = key.modifiers.shift = true;
    ui::post_input(*app_->window(*handle_), key, 7);
    ASSERT_TRUE(run_until(*app_, [&] { return view()->hotkeys().row_error().has_value(); }))
        << (view()->draft().status ? view()->draft().status->en : "") << "\n" << read_text(status_file());
    EXPECT_EQ(view()->hotkeys().row_error()->command, AppCommand::pin_restore);
    EXPECT_EQ(status_value("ok"), "false");
    EXPECT_EQ(view()->draft().status->en, status_value("message"));
}

// A quick action's hotkey recorded with real key presses is the one the resident then grabs:
// another client can no longer take the combination.
TEST_F(SettingsWindowDisplay, AQuickActionsRecordedHotkeyIsGrabbedByTheResident) {
    open_hotkeys_tab();
    // Before: the combination is free.
    auto probe = platform::GlobalHotkeys::open();
    ASSERT_TRUE(probe);
    const std::uint32_t ctrl_shift = platform::kHotkeyControl | platform::kHotkeyShift;
    ASSERT_TRUE(probe->register_hotkey(1, ctrl_shift, 0x6c));
    ASSERT_TRUE(probe->unregister_hotkey(1));

    click("quick-hotkey-copy");
    ASSERT_TRUE(run_until(*app_, [&] { return view()->hotkeys().recording_quick_action() == "copy"; }));
    xdotool({"key", "ctrl+shift+l"});
    const auto stored = [&] {
        const auto list = settings::load_quick_actions(dir_.path());
        const auto* copy = settings::find_quick_action(list, "copy");
        return copy ? copy->hotkey : std::nullopt;
    };
    ASSERT_TRUE(run_until(*app_, [&] { return stored().has_value(); }));
    EXPECT_EQ(*stored(), (settings::Hotkey{settings::kCtrl | settings::kShift, 0x4C}));
    ASSERT_TRUE(run_until(*app_, [&] {
        if (!probe->register_hotkey(1, ctrl_shift, 0x6c)) return true;  // held by the resident now
        (void)probe->unregister_hotkey(1);
        return false;
    }));
}

// The resident started in Chinese by its environment answers a reload in Chinese too: the reload
// resolves the language from the same environment the start did, not from the locale alone.
class ChineseResidentDisplay : public SettingsWindowDisplay {
protected:
    ChineseResidentDisplay() { resident_language_ = "zh"; }
};

TEST_F(ChineseResidentDisplay, AReloadAnswersInTheLanguageTheEnvironmentChose) {
    const auto places = settings::settings_places(dir_.path(), environment_);
    auto changed = settings::load_settings(places);
    settings::set_command_hotkey(changed, AppCommand::capture_region, {settings::kCtrl | settings::kShift, 0x4B});
    ASSERT_TRUE(settings::save_settings(places, changed));
    notify_resident_settings_changed(environment_);
    const auto requested = settings::requested_bindings_signature(changed);
    for (int i = 0; i < 200 && status_value("requested") != requested; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(status_value("requested"), requested) << read_text(status_file());
    EXPECT_EQ(status_value("ok"), "true");
    const auto message = status_value("message");
    EXPECT_TRUE(std::ranges::any_of(message, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) << message;
}

// A second start with a page hands it to the window the first start shows and ends without a
// window of its own; the first window takes the request and draws the page.
TEST(SettingsWindowHandOver, ASecondStartHandsItsPageToTheRunningWindow) {
    testing::TempDataDir dir;
    const auto studio = build_dir() / "lumetra-studio";
    const std::vector<std::string> environment{dir.environment_entry(), "BRIVANTA_QA_NO_RESIDENT_NOTIFY=1"};
    auto first = platform::Process::spawn({studio, {"--settings"}, environment});
    ASSERT_TRUE(first);
    auto& windows = platform::window_system();
    std::optional<platform::NativeWindow> window;
    std::uint64_t serial = 0;
    for (int i = 0; i < 400 && serial == 0; ++i) {
        std::this_thread::sleep_for(50ms);
        window = find_settings_window(dir.path());
        if (window) serial = windows.get_window_property(*window, ui::kPresentSerialProperty).value_or(0);
    }
    ASSERT_TRUE(window);
    ASSERT_NE(serial, 0u);

    auto second = platform::Process::spawn({studio, {"--settings", "--page", "help"}, environment});
    ASSERT_TRUE(second);
    const auto ended = second->wait(30'000);
    ASSERT_TRUE(ended && ended->has_value());
    EXPECT_EQ(**ended, 0);
    // The request is taken and the help page drawn.
    bool drawn = false;
    for (int i = 0; i < 200 && !drawn; ++i) {
        std::this_thread::sleep_for(50ms);
        const auto request = windows.get_window_property(*window, kPageRequestProperty).value_or(1);
        drawn = request == 0 && windows.get_window_property(*window, ui::kPresentSerialProperty).value_or(0) > serial;
    }
    EXPECT_TRUE(drawn);
    EXPECT_EQ(find_settings_window(dir.path()), window);  // still the only one
    (void)first->kill(SIGTERM);
    (void)first->wait(10'000);
}

}  // namespace
}  // namespace brivanta::settings_window

namespace brivanta::settings_window {
namespace {

// One tab of the settings window without the resident program, driven with real pointer and
// key input.
class SettingsTabDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.data_dir = dir_.path().string();
        environment_.home = dir_.path().string();
        settings::resolve_ui_language(settings::UiLanguage::english);
        auto created = ui::App::create();
        ASSERT_TRUE(created) << created.error().message().en;
        app_ = std::move(*created);
    }
    void TearDown() override {
        app_.reset();
        settings::resolve_ui_language(settings::UiLanguage::chinese);
    }

    settings::SettingsPlaces places() const { return settings::settings_places(dir_.path(), environment_); }

    SettingsView* view() {
        auto* window = handle_ ? app_->window(*handle_) : nullptr;
        return window ? dynamic_cast<SettingsView*>(&window->root()) : nullptr;
    }

    // Opens the window on `tab` the first time, and waits until the control `id` is drawn.
    bool shows(SettingsTab tab, const std::string& id) {
        return run_until(*app_, [&] {
            if (!handle_) {
                auto opened = open_main_window_page(*app_, {environment_, places()}, SettingsPage::settings, tab);
                if (!opened || !*opened) return false;
                handle_ = **opened;
            }
            return app_->window(*handle_)->is_active() && view()->probes().find(id).has_value();
        });
    }

    void click(SettingsTab tab, const std::string& id) {
        ASSERT_TRUE(shows(tab, id)) << id;
        click_control(*app_, *app_->window(*handle_), [this] { return view(); }, id);
    }

    std::string status() { return view()->draft().status ? settings::pick_ui_text_pair(*view()->draft().status) : ""; }

    testing::TempDataDir dir_;
    core::Environment environment_;
    std::unique_ptr<ui::App> app_;
    std::optional<ui::WindowHandle> handle_;
};

// The image-translation inputs as a user fills them: Apply stores the key only in its encrypted
// form.
// A quick action's hotkey recorded with real key presses, and a new action added through the
// edit card: typed name, a step chosen from its drop-down, Apply.
TEST_F(SettingsTabDisplay, AQuickActionsHotkeyIsRecordedAndANewActionIsAppliedFromTheCard) {
    const auto tab = SettingsTab::hotkeys;
    const auto copy_action = [&] {
        return *settings::find_quick_action(settings::load_quick_actions(dir_.path()), "copy");
    };
    click(tab, "quick-hotkey-copy");
    ASSERT_TRUE(run_until(*app_, [&] { return view()->hotkeys().recording_quick_action() == "copy"; }));
    xdotool({"key", "ctrl+shift+l"});
    ASSERT_TRUE(run_until(*app_, [&] { return copy_action().hotkey.has_value(); }));
    EXPECT_EQ(*copy_action().hotkey, (settings::Hotkey{settings::kCtrl | settings::kShift, 0x4C}));
    EXPECT_FALSE(view()->hotkeys().is_recording());
    EXPECT_EQ(status(), "Quick actions saved for the next capture.");
    click(tab, "quick-hotkey-clear-copy");
    ASSERT_TRUE(run_until(*app_, [&] { return !copy_action().hotkey.has_value(); }));

    click(tab, "quick-add");
    click(tab, "quick-name-field");
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "--delay", "20", "Pin it"});
    click(tab, "quick-step-0");
    click(tab, "quick-step-0-2");
    click(tab, "quick-apply");
    const auto added = [&]() -> std::optional<settings::QuickAction> {
        const auto list = settings::load_quick_actions(dir_.path());
        const auto* found = settings::find_quick_action(list, "custom-1");
        return found ? std::optional(*found) : std::nullopt;
    };
    ASSERT_TRUE(run_until(*app_, [&] { return added().has_value(); })) << status();
    EXPECT_EQ(added()->name, "Pin it");
    EXPECT_EQ(added()->recipe.steps, (std::array<std::uint8_t, 3>{2, 0, 0}));
    EXPECT_FALSE(view()->probes().find("quick-apply"));  // the card closed
}

TEST_F(SettingsTabDisplay, TypedBaiduCredentialsAreAppliedWithTheKeyEncrypted) {
    const auto tab = SettingsTab::translation;
    click(tab, "settings-translation-image-row");
    click(tab, "settings-translation-image-baidu");
    click(tab, "settings-translation-baidu-app-id");
    xdotool({"type", "--delay", "20", "20260001"});
    click(tab, "settings-translation-baidu-api-key");
    xdotool({"type", "--delay", "20", "sk-secret-9"});
    click(tab, "settings-translation-apply");
    ASSERT_TRUE(run_until(*app_, [&] { return settings::load_settings(places()).image_translate_engine == "baidu"; }));
    const auto stored = settings::load_settings(places());
    EXPECT_EQ(stored.baidu_app_id, "20260001");
    EXPECT_EQ(stored.baidu_api_key, "sk-secret-9");
    const auto text = read_text(dir_.path() / "settings.json");
    EXPECT_EQ(text.find("sk-secret-9"), std::string::npos) << text;
    EXPECT_EQ(status(), "Image translation settings saved for the next translation.");
}

// A new chat service as a user adds it: typed into the editor and saved with Enter, its key
// stored only encrypted, and the page lists it at once.
TEST_F(SettingsTabDisplay, AServiceAddedWithKeyPressesIsSavedWithItsKeyEncrypted) {
    const auto tab = SettingsTab::translation;
    click(tab, "settings-translation-profile-add");
    click(tab, "settings-translation-profile-name");
    xdotool({"type", "--delay", "20", "Local Qwen"});
    click(tab, "settings-translation-endpoint");
    xdotool({"type", "--delay", "20", "http://127.0.0.1:11434/v1"});
    click(tab, "settings-translation-model");
    xdotool({"type", "--delay", "20", "qwen2.5"});
    click(tab, "settings-translation-api-key");
    xdotool({"type", "--delay", "20", "sk-local-7"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(run_until(*app_, [&] { return settings::find_service_profile(settings::load_settings(places()), "custom-1"); }));
    const auto stored = settings::load_settings(places());
    const auto* saved = settings::find_service_profile(stored, "custom-1");
    ASSERT_TRUE(saved);
    const auto& profile = *saved;
    EXPECT_EQ(profile.name, "Local Qwen");
    EXPECT_EQ(profile.endpoint, "http://127.0.0.1:11434/v1");
    EXPECT_EQ(profile.model, "qwen2.5");
    EXPECT_EQ(profile.api_key, "sk-local-7");
    const auto text = read_text(dir_.path() / "settings.json");
    EXPECT_EQ(text.find("sk-local-7"), std::string::npos) << text;
    EXPECT_EQ(status(), "Saved service “Local Qwen”.");
    EXPECT_TRUE(shows(tab, "settings-translation-profile-custom-1"));
}

// A feature's service chosen from its menu; the menu closes and the row names what is missing.
TEST_F(SettingsTabDisplay, AServiceChosenFromAFeaturesMenuIsStoredForThatFeatureOnly) {
    const auto tab = SettingsTab::translation;
    click(tab, "settings-translation-translate-service");
    click(tab, "settings-translation-translate-option-deepseek");
    ASSERT_TRUE(run_until(*app_, [&] { return settings::load_settings(places()).translate_profile == "deepseek"; }));
    EXPECT_EQ(settings::load_settings(places()).formula_profile, "deepseek");
    EXPECT_EQ(status(), "Saved: Text translation uses DeepSeek from the next use.");
    ASSERT_TRUE(run_until(*app_, [&] { return !view()->probes().find("settings-translation-translate-menu"); }));
    click(tab, "settings-translation-formula-service");
    click(tab, "settings-translation-formula-option-off");
    ASSERT_TRUE(run_until(*app_, [&] { return settings::load_settings(places()).formula_profile.empty(); }));
    EXPECT_EQ(settings::load_settings(places()).translate_profile, "deepseek");
    EXPECT_EQ(status(), "Formula recognition is off.");
}

// The target menu as a keyboard user walks it: down to Auto, down to the first language, right
// to the second, Enter saves it and closes the menu.
TEST_F(SettingsTabDisplay, TheTargetMenuSavesTheLanguageTheArrowsReach) {
    const auto tab = SettingsTab::translation;
    click(tab, "settings-translation-target");
    ASSERT_TRUE(shows(tab, "settings-translation-target-menu"));
    xdotool({"key", "--delay", "40", "Down", "Down", "Right", "Return"});
    ASSERT_TRUE(run_until(*app_, [&] { return settings::load_settings(places()).translate_target == "en"; }));
    EXPECT_EQ(status(), "Saved: translate into English, used for the next translation.");
    ASSERT_TRUE(run_until(*app_, [&] { return !view()->probes().find("settings-translation-target-menu"); }));
}

// A language the list does not offer, typed under the target row and saved with Enter.
TEST_F(SettingsTabDisplay, ATypedTargetLanguageIsSavedWithEnterAndClosesItsRow) {
    const auto tab = SettingsTab::translation;
    click(tab, "settings-translation-target");
    click(tab, "settings-translation-target-other");
    ASSERT_TRUE(shows(tab, "settings-translation-target-input"));
    xdotool({"type", "--delay", "20", " Klingon "});
    xdotool({"key", "Return"});
    ASSERT_TRUE(run_until(*app_, [&] { return settings::load_settings(places()).translate_target == "Klingon"; }));
    EXPECT_EQ(status(), "Saved: translate into Klingon, used for the next translation.");
    ASSERT_TRUE(run_until(*app_, [&] { return !view()->probes().find("settings-translation-target-input"); }));

    // Restoring the defaults closes a row opened again.
    click(tab, "settings-translation-target");
    click(tab, "settings-translation-target-other");
    ASSERT_TRUE(shows(tab, "settings-translation-target-input"));
    click(tab, "settings-translation-defaults");
    ASSERT_TRUE(run_until(*app_, [&] { return settings::load_settings(places()).translate_target == "auto"; }));
    ASSERT_TRUE(run_until(*app_, [&] { return !view()->probes().find("settings-translation-target-input"); }));
}

// The file-name template as a user edits it: typed text and an inserted token wait for Apply.
TEST_F(SettingsTabDisplay, ATypedTemplateWithATokenIsStoredByApply) {
    const auto tab = SettingsTab::save;
    click(tab, "settings-save-template");
    xdotool({"key", "End"});
    xdotool({"type", "--delay", "20", "_shot"});
    click(tab, "settings-save-token-width");
    ASSERT_TRUE(shows(tab, "settings-save-apply"));
    EXPECT_EQ(save::load_save_file(places()).rules.filename_template, "Screenshot_{date}_{time}_{width}x{height}");
    click(tab, "settings-save-apply");
    ASSERT_TRUE(run_until(*app_, [&] {
        return save::load_save_file(places()).rules.filename_template == "Screenshot_{date}_{time}_{width}x{height}_shot{width}";
    })) << save::load_save_file(places()).rules.filename_template;
    EXPECT_EQ(status(), "Save rules updated; the next save and quick save use them.");
}

}  // namespace
}  // namespace brivanta::settings_window
