#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/bilingual_text.hpp"
#include "settings/app_command.hpp"
#include "settings/preferences.hpp"
#include "settings/trigger_binding.hpp"
#include "settings_window/hotkey_status_report.hpp"
#include "settings_window/quick_actions_list.hpp"

// The Hotkeys tab's model: which command is being recorded, what a recorded combination does to
// its binding, and the wait for the resident's registration report after a save. A save writes
// only the recorded command's binding into settings.json as stored now, so another process's
// change to any other binding stays.
namespace brivanta::settings_window {

struct HotkeyPageServices {
    settings::SettingsPlaces places;
    // WM_APP+9 to the resident after a save.
    std::function<void()> notify_settings_changed;
    // The recording start (true) and end (false) notices to the resident.
    std::function<void(bool start)> notify_recording;
    // The performance counter now (0 when it cannot be read): the stamp a report must be newer than.
    std::function<std::uint64_t()> stamp;
    // Where a quick action's recorded hotkey is saved; none: quick actions are not recorded here.
    QuickActionsList* quick_actions = nullptr;
};

struct HotkeyRowError {
    settings::AppCommand command;
    core::BilingualText text;
};

// A save whose registration report is awaited.
struct PendingRegistration {
    settings::AppCommand command;
    settings::Settings saved;
    std::uint64_t stamp = 0;
};

// The checks of the registration wait: 200 ms apart, 15 of them.
inline constexpr int kRegistrationChecks = 15;
inline constexpr int kRegistrationCheckMs = 200;

class HotkeyPage {
public:
    explicit HotkeyPage(HotkeyPageServices services);

    const settings::Settings& edited() const { return edited_; }
    const std::optional<core::BilingualText>& status() const { return status_; }
    const std::optional<HotkeyRowError>& row_error() const { return row_error_; }
    // The command being recorded; none while a quick action's hotkey is.
    std::optional<settings::AppCommand> recording() const {
        return recording_quick_action_ ? std::nullopt : recording_;
    }
    bool is_recording() const { return recording_.has_value(); }
    const std::optional<std::string>& recording_quick_action() const { return recording_quick_action_; }
    std::uint64_t generation() const { return generation_; }
    const std::optional<PendingRegistration>& pending() const { return pending_; }

    void start_recording(settings::AppCommand command);
    void start_quick_action_recording(std::string_view id);
    // The quick action's Clear hotkey button.
    void clear_quick_action_hotkey(std::string_view id);
    // Ends a recording without saving.
    void stop_recording();
    // Esc cancels, Backspace alone disables, anything else must be a valid hotkey.
    void apply_recorded_hotkey(std::uint32_t modifiers, std::uint32_t key);
    void apply_trigger_binding(const settings::TriggerCombination& combination);
    void show_recording_error(const core::BilingualText& text);
    void cancel_recording();
    // The clear button (mode 4) and the reset button (the default mode).
    void clear_binding(settings::AppCommand command);
    void reset_binding(settings::AppCommand command);

    // One check of the registration wait with the report read now: true when the wait is over.
    bool check_registration(const std::optional<HotkeyStatusReport>& report);
    // After the last check: the tray did not answer (a newer save has its own wait).
    void registration_timed_out(std::uint64_t stamp);

private:
    void set_command_binding_mode(settings::AppCommand command, std::uint8_t mode, std::optional<settings::Hotkey> hotkey);
    void save_command_binding(settings::AppCommand command, const settings::Settings& before);
    void fail_row(settings::AppCommand command, core::BilingualText text);
    void apply_quick_action_hotkey(std::optional<settings::Hotkey> hotkey);

    HotkeyPageServices services_;
    settings::Settings edited_;
    std::optional<core::BilingualText> status_;
    std::optional<HotkeyRowError> row_error_;
    std::optional<settings::AppCommand> recording_;
    std::optional<std::string> recording_quick_action_;
    std::uint64_t generation_ = 0;
    std::optional<PendingRegistration> pending_;
};

}  // namespace brivanta::settings_window
