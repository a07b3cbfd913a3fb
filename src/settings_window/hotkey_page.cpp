/*
 * Runs a hotkey change from the first key press to the resident's answer. start_recording marks a
 * command, a recorded combination is checked, and the new binding is built on freshly loaded
 * settings and saved. pending_ then holds that save until check_registration gets a report or
 * registration_timed_out gives up. Quick actions share the recording state, but their hotkeys are
 * saved through the services' list and have no such wait. recording_ is set during both kinds of
 * recording, so recording_quick_action_ has to be tested first to tell them apart.
 */
#include "settings_window/hotkey_page.hpp"

#include "settings/command_binding.hpp"
#include "settings/hotkey.hpp"
#include "settings/quick_action_store.hpp"
#include "settings_window/quick_action_conflict.hpp"

namespace brivanta::settings_window {
namespace {

constexpr std::uint32_t kEscape = 0x1B;
constexpr std::uint32_t kBackspace = 0x08;
constexpr std::uint8_t kModeCustom = 3;
constexpr std::uint8_t kModeDisabled = 4;

core::BilingualText try_another(const core::BilingualText& text) {
    return {text.zh + "；请换一个组合，Esc 取消。", text.en + "; try another combination, or Esc to cancel."};
}

core::BilingualText canceled_text() {
    return {"已取消录制，保留原有快捷键。", "Recording canceled; the previous hotkey is kept."};
}

}  // namespace

HotkeyPage::HotkeyPage(HotkeyPageServices services)
    : services_(std::move(services)), edited_(settings::load_settings(services_.places)) {}

void HotkeyPage::start_recording(settings::AppCommand command) {
    // Ending any earlier recording first means the resident gets its end notice before the new
    // start notice.
    stop_recording();
    row_error_.reset();
    recording_ = command;
    if (services_.notify_recording) services_.notify_recording(true);
    const auto& info = settings::command_info(command);
    status_ = core::BilingualText{
        "正在录制" + std::string(info.name_zh) + "热键：请按 Ctrl / Alt / Shift / Win 与主键组合，Esc 取消，Backspace 禁用。",
        "Recording the " + std::string(info.name_en) +
            " hotkey: press Ctrl / Alt / Shift / Win with a key; Esc cancels, Backspace disables."};
}

void HotkeyPage::start_quick_action_recording(std::string_view id) {
    // The recording machinery is the region capture's; the row marked is the action's.
    start_recording(settings::AppCommand::capture_region);
    // Must follow start_recording, whose stop_recording call clears this id. The status set there
    // names the region capture and is replaced here too.
    recording_quick_action_ = std::string(id);
    status_ = core::BilingualText{"正在录制快捷动作热键，Esc 取消，Backspace 禁用。",
                                  "Recording action hotkey; Esc cancels, Backspace disables."};
}

void HotkeyPage::clear_quick_action_hotkey(std::string_view id) {
    stop_recording();
    if (!services_.quick_actions) return;
    // An action that no longer exists leaves the status as it was; a saved or refused change shows
    // the list's own text.
    if (services_.quick_actions->set_hotkey(id, std::nullopt) != QuickActionsList::HotkeyResult::gone)
        status_ = services_.quick_actions->status();
}

void HotkeyPage::apply_quick_action_hotkey(std::optional<settings::Hotkey> hotkey) {
    auto* list = services_.quick_actions;
    if (!list) return stop_recording();
    // The id is read here, before stop_recording can clear it. A refusal leaves both recording
    // fields set, so the next key press comes back to the same action.
    switch (list->set_hotkey(*recording_quick_action_, hotkey)) {
        case QuickActionsList::HotkeyResult::gone: return stop_recording();
        case QuickActionsList::HotkeyResult::saved: stop_recording(); break;
        // The refusal's text stays and the user can press another combination.
        case QuickActionsList::HotkeyResult::refused: break;
    }
    status_ = list->status();
}

// May be called with nothing being recorded: the generation still advances, but the end notice
// goes out only if a recording was on.
void HotkeyPage::stop_recording() {
    const bool was_recording = recording_.has_value();
    recording_.reset();
    recording_quick_action_.reset();
    ++generation_;
    if (was_recording && services_.notify_recording) services_.notify_recording(false);
}

void HotkeyPage::cancel_recording() {
    // Read before stop_recording, which clears the id the choice of text depends on.
    const bool quick_action = recording_quick_action_.has_value();
    stop_recording();
    status_ = quick_action ? core::BilingualText{"已取消录制，保留原有快捷键。", "Recording canceled; previous hotkey kept."}
                           : canceled_text();
}

// Esc cancels whatever modifiers are held, while Backspace disables only when pressed alone;
// Ctrl+Backspace goes on to validation like other combinations. An invalid combination returns
// without stopping the recording, so the user can simply press again.
void HotkeyPage::apply_recorded_hotkey(std::uint32_t modifiers, std::uint32_t key) {
    if (!recording_) return;
    if (key == kEscape) return cancel_recording();
    if (recording_quick_action_) {
        if (modifiers == 0 && key == kBackspace) return apply_quick_action_hotkey(std::nullopt);
        const settings::Hotkey hotkey{modifiers, key};
        if (const auto error = settings::validate_hotkey(hotkey)) {
            status_ = settings::hotkey_error_pair(*error);
            return;
        }
        return apply_quick_action_hotkey(hotkey);
    }
    const auto command = *recording_;
    if (modifiers == 0 && key == kBackspace) return set_command_binding_mode(command, kModeDisabled, std::nullopt);
    const settings::Hotkey hotkey{modifiers, key};
    if (const auto error = settings::validate_hotkey(hotkey)) {
        const auto text = try_another(settings::hotkey_error_pair(*error));
        status_ = text;
        row_error_ = HotkeyRowError{command, text};
        return;
    }
    set_command_binding_mode(command, kModeCustom, hotkey);
}

void HotkeyPage::apply_trigger_binding(const settings::TriggerCombination& combination) {
    if (!recording_) return;
    if (recording_quick_action_) {
        status_ = core::BilingualText{"快捷动作目前只支持 Ctrl / Alt / Shift / Win 与主键的组合；请重新按键，Esc 取消。",
                                      "Quick actions only support Ctrl / Alt / Shift / Win with a key for now; press "
                                      "again, or Esc to cancel."};
        return;
    }
    // Copied out because stop_recording below empties recording_ before the command is needed for
    // the save.
    const auto command = *recording_;
    const settings::Settings before = settings::load_settings(services_.places);
    edited_ = settings::settings_with_command_binding(before, command, combination);
    stop_recording();
    save_command_binding(command, before);
}

void HotkeyPage::show_recording_error(const core::BilingualText& text) {
    status_ = try_another(text);
    // For a quick action recording_ holds only the borrowed region capture command, so marking a
    // row would put the error on the wrong command.
    if (recording_ && !recording_quick_action_) row_error_ = HotkeyRowError{*recording_, *status_};
}

void HotkeyPage::clear_binding(settings::AppCommand command) {
    set_command_binding_mode(command, kModeDisabled, std::nullopt);
}

void HotkeyPage::reset_binding(settings::AppCommand command) {
    const auto defaults = settings::default_settings(services_.places);
    set_command_binding_mode(command, settings::lookup_command_hotkey_mode(defaults, command), std::nullopt);
}

// The recording ends before the save, so the resident hears that recording is over before it is
// told the settings changed. before is kept so that a failed save can restore edited_.
void HotkeyPage::set_command_binding_mode(settings::AppCommand command, std::uint8_t mode,
                                          std::optional<settings::Hotkey> hotkey) {
    const settings::Settings before = settings::load_settings(services_.places);
    edited_ = settings::settings_with_command_mode(before, command, mode, hotkey);
    stop_recording();
    save_command_binding(command, before);
}

void HotkeyPage::fail_row(settings::AppCommand command, core::BilingualText text) {
    status_ = text;
    row_error_ = HotkeyRowError{command, std::move(text)};
}

// A clash with a quick action is looked for before anything is written. Both that and a failed
// write put edited_ back to before and mark the command's row; pending_ is not touched then, so an
// earlier save's wait goes on.
void HotkeyPage::save_command_binding(settings::AppCommand command, const settings::Settings& before) {
    row_error_.reset();
    const auto actions = settings::load_quick_actions(services_.places.data_dir);
    if (auto conflict = find_quick_action_hotkey_conflict(actions, edited_)) {
        edited_ = before;
        return fail_row(command, std::move(*conflict));
    }
    // Taken before the write, so an acknowledgement made in answer to this save has a later
    // counter. If it is 0, parse_hotkey_status refuses every report and the wait can only time
    // out.
    const std::uint64_t stamp = services_.stamp ? services_.stamp() : 0;
    auto stored = settings::save_hotkey_settings(services_.places, edited_, command);
    if (!stored) {
        edited_ = before;
        return fail_row(command, stored.error().message());
    }
    // The record the save returned replaces the edited one, and the same record goes into pending_
    // as the one a report must match.
    edited_ = std::move(*stored);
    pending_ = PendingRegistration{command, edited_, stamp};
    if (services_.notify_settings_changed) services_.notify_settings_changed();
    status_ = core::BilingualText{"已保存，正在等待托盘注册快捷键…", "Saved; waiting for the tray to register the hotkey…"};
}

// No report yet returns false, so the caller checks again, at most 15 times 200 ms, or 3 seconds.
// A report of failure also ends the wait: the row is marked, but the saved binding is not rolled
// back.
bool HotkeyPage::check_registration(const std::optional<HotkeyStatusReport>& report) {
    if (!pending_) return true;
    if (!report) return false;
    // The resident's message is in its own interface language and is shown as it stands.
    const core::BilingualText message{report->message, report->message};
    if (!report->ok) row_error_ = HotkeyRowError{pending_->command, message};
    status_ = message;
    const settings::Settings stored = settings::load_settings(services_.places);
    // Copies the bindings of all commands from disk, so changes another process made during the
    // wait show up, while the other fields of edited_ stay.
    for (const auto& info : settings::all_commands()) settings::copy_command_binding(edited_, info.command, stored);
    pending_.reset();
    return true;
}

void HotkeyPage::registration_timed_out(std::uint64_t stamp) {
    // With saves stamped 500 and then 900, the timeout for 500 finds 900 pending and leaves that
    // wait alone.
    if (!pending_ || pending_->stamp != stamp) return;
    pending_.reset();
    status_ = core::BilingualText{"已保存；托盘没有回应，可能未在运行，启动托盘后生效。",
                                  "Saved; the tray did not respond. It may not be running; the hotkey applies once it starts."};
}

}  // namespace brivanta::settings_window
