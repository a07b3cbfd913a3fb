/*
 * Lends the keyboard to a settings window while it records a shortcut. A start notice is checked
 * against the window's process, title and foreground state, then all slots are released and the
 * listener is paused. A watchdog timer posts a message on each tick, and the recording ends by the
 * window's own notice or once the window is lost. Ending it registers everything again from the
 * current settings, or reloads them when a reload was put off meanwhile.
 */
#include "resident/hotkey_recording.hpp"

#include <cstdio>

#include <QTimer>
#include <fmt/format.h>

#include "core/utf8.hpp"
#include "platform/foreground_window.hpp"
#include "platform/window_system.hpp"
#include "resident/hotkey_registration.hpp"
#include "resident/hotkey_status.hpp"
#include "resident/message_routing.hpp"
#include "resident/tray_icon.hpp"
#include "settings/command_binding.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

constexpr int kWatchdogMs = 250;

struct WindowFacts {
    std::int32_t pid = 0;
    std::string title;
};

// Empty both when the window is not listed and when the list cannot be read, so the watchdog ends
// a recording in either case.
std::optional<WindowFacts> window_facts(platform::NativeWindow window) {
    auto windows = platform::window_system().top_level_windows();
    if (!windows) return std::nullopt;
    for (const auto& top : *windows) {
        if (top.id == window) return WindowFacts{top.pid, top.title};
    }
    return std::nullopt;
}

bool foreground_is(platform::NativeWindow window) {
    const auto foreground = platform::foreground_window();
    return foreground && *foreground == window;
}

// Gives up every hotkey and pauses the combinations; on a failure everything is put back.
core::Result<void> release_hotkeys_for_recording(ResidentState& state) {
    // Copies, because releasing a slot changes the state's own entry, and the way back needs the
    // old registrations.
    auto commands = state.command_slots;
    auto quick = state.quick_slots;
    // Runs from whichever step failed. Slots that were empty before stay empty, a slot that cannot
    // be restored is only logged, and the first error is what the caller receives.
    const auto fail = [&](core::Error error) -> core::Result<void> {
        (void)set_listener_bindings(state.triggers, true);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (!commands[i].registered) continue;
            if (auto again = settings::update_hotkey_slot(state.command_slots[i], commands[i].registration, *state.hotkeys); !again) {
                std::fprintf(stderr, "%s 录制取消后恢复失败：%s\n",
                             std::string(settings::command_display_name(static_cast<settings::AppCommand>(i))).c_str(),
                             again.error().message().zh.c_str());
            }
        }
        for (std::size_t i = 0; i < quick.size() && i < state.quick_slots.size(); ++i) {
            if (!quick[i].slot.registered) continue;
            if (auto again = settings::update_hotkey_slot(state.quick_slots[i].slot, quick[i].slot.registration, *state.hotkeys); !again) {
                std::fprintf(stderr, "快捷动作 %s 录制取消后恢复失败：%s\n", quick[i].action_id.c_str(),
                             again.error().message().zh.c_str());
            }
        }
        return error;
    };
    for (auto& slot : state.quick_slots) {
        if (auto released = settings::update_hotkey_slot(slot.slot, std::nullopt, *state.hotkeys); !released) return fail(released.error());
    }
    for (auto& slot : state.command_slots) {
        if (auto released = settings::update_hotkey_slot(slot, std::nullopt, *state.hotkeys); !released) return fail(released.error());
    }
    if (auto paused = set_listener_bindings(state.triggers, false); !paused) return fail(paused.error());
    return {};
}

}  // namespace

bool recording_title_accepted(std::string_view title) {
    const auto read = core::utf8_prefix(title, 80);
    return read == "Lumetra" || read == "Lumetra · 设置" || read == "Lumetra · Settings";
}

void hotkey_recording_notice(ResidentState& state, std::uint32_t pid, std::int64_t window) {
    // The sign tells the end from the start: a window started as 5000 ends as -5000 and is negated
    // back for the comparison. Process and window must both match, so another settings window
    // cannot end this recording.
    if (window < 0) {
        if (state.recording.active && state.recording.pid == pid &&
            state.recording.window == static_cast<platform::NativeWindow>(-window)) {
            end_hotkey_recording(state);
        }
        return;
    }
    const auto native = static_cast<platform::NativeWindow>(window);
    const auto facts = window_facts(native);
    // A second start during a recording is ignored, which keeps the first window's claim and its
    // single watchdog.
    if (window == 0 || state.recording.active || !facts || facts->pid != static_cast<std::int32_t>(pid) ||
        !foreground_is(native) || !recording_title_accepted(facts->title)) {
        return;
    }
    if (!release_hotkeys_for_recording(state)) return;
    // Marked active only after every release succeeded; on a failure the hotkeys are already back
    // and no recording exists to end.
    state.recording = {true, pid, native, false};
    auto* watchdog = new QTimer(state.anchor.get());
    QObject::connect(watchdog, &QTimer::timeout, [&state] { post_message(state, {kTimer, kTimerRecordingWatchdog, 0}); });
    watchdog->start(kWatchdogMs);
    state.timers[kTimerRecordingWatchdog] = watchdog;
}

void recording_watchdog(ResidentState& state) {
    if (!state.recording.active) return;
    const auto facts = window_facts(state.recording.window);
    if (!facts || facts->pid != static_cast<std::int32_t>(state.recording.pid) || !foreground_is(state.recording.window)) {
        end_hotkey_recording(state);
    }
}

void end_hotkey_recording(ResidentState& state) {
    // Read first, as the reset on the next statement clears it along with the rest of the
    // recording.
    const bool reload = state.recording.reload_pending;
    state.recording = {};
    if (auto* watchdog = std::exchange(state.timers[kTimerRecordingWatchdog], nullptr)) watchdog->deleteLater();
    if (auto restored = set_listener_bindings(state.triggers, true); !restored) {
        std::fprintf(stderr, "键盘／鼠标组合监听恢复失败：%s\n", restored.error().message().zh.c_str());
    }
    for (std::size_t i = 0; i < state.command_slots.size(); ++i) {
        const auto command = static_cast<settings::AppCommand>(i);
        // Asked for from the settings rather than from remembered slots, so each command gets what
        // the settings now say.
        auto restored = settings::update_hotkey_slot(state.command_slots[i], settings::command_hotkey_registration(state.settings, command), *state.hotkeys);
        if (restored) continue;
        const auto text = fmt::format(fmt::runtime(settings::pick_ui_text("恢复 {} {} 失败：{}，可使用托盘菜单。",
                                                                          "Failed to restore {} {}: {}; use the tray menu.")),
                                      settings::command_display_name(command), settings::command_binding_label(state.settings, command),
                                      settings::pick_ui_text_pair(restored.error().message()));
        write_hotkey_status(state.data_dir, state.settings, false, text);
        // With a reload due, the balloon is left out because the reload tries the bindings again
        // and reports its own result.
        if (!reload) show_balloon(state, text, true);
    }
    // The reload registers the quick actions itself, so only the other branch has to do it.
    if (reload) {
        reload_bindings(state);
    } else {
        register_quick_action_hotkeys(state);
    }
}

}  // namespace brivanta::resident
