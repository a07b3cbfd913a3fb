#include "resident/message_routing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QTimer>
#include <fmt/format.h>

#include "core/time.hpp"
#include "platform/process_stats.hpp"
#include "clipboard/resident_handover.hpp"
#include "mailbox/mailbox_wire.hpp"
#include "mailbox/quick_toast_request.hpp"
#include "resident/capture_dispatch.hpp"
#include "resident/capture_health_watch.hpp"
#include "resident/clipboard_keeping.hpp"
#include "resident/hotkey_recording.hpp"
#include "resident/hotkey_registration.hpp"
#include "resident/mailbox.hpp"
#include "resident/pin_session_check.hpp"
#include "resident/resident_action.hpp"
#include "resident/tray_icon.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

using settings::AppCommand;
using settings::pick_ui_text;

std::uint64_t now_qpc() { return static_cast<std::uint64_t>(core::qpc_now()); }

// The action kind of the commands that request a capture or a window, none for the others.
std::optional<std::uint32_t> request_kind(AppCommand command) {
    switch (command) {
        case AppCommand::capture_region: return kKindRegion;
        case AppCommand::capture_current_screen: return kKindCurrentScreen;
        case AppCommand::capture_all_screens: return kKindAllScreens;
        case AppCommand::app_gallery: return kKindGallery;
        case AppCommand::app_settings: return kKindSettings;
        default: return std::nullopt;
    }
}

void run_command(ResidentState& state, AppCommand command) {
    if (auto done = run_pin_command(state, command); !done) {
        show_balloon(state, settings::pick_ui_text_pair(done.error().message()), true);
    }
}

// The check reads the pin database on its own thread and reports back through the queue.
void start_pin_session_check(ResidentState& state) {
    state.pin_check_state = 2;
    state.pin_check_thread = core::NamedThread("brivanta-pin-restore-check", [&state, data_dir = state.data_dir](core::CancelToken) {
        auto prepared = prepare_pin_workspace(data_dir);
        auto needed = prepared ? startup_restore_needed(data_dir) : core::Result<bool>(std::unexpected(prepared.error()));
        if (!needed) {
            std::fprintf(stderr, "贴图工作区后台准备或恢复条件检查失败：%s\n", needed.error().message().zh.c_str());
        }
        const std::uint64_t restore = needed && *needed ? 1 : 0;
        QMetaObject::invokeMethod(state.anchor.get(),
                                  [&state, restore] { post_message(state, {kPinSessionChecked, restore, 0}); },
                                  Qt::QueuedConnection);
        return core::Result<void>{};
    });
}

void pin_session_checked(ResidentState& state, std::uint64_t restore) {
    if (state.pin_check_state != 2) return;
    state.pin_check_state = 3;
    if (restore != 1) return;
    if (auto started = launch_studio(state, {"--pin-session-restore"}); !started) {
        std::fprintf(stderr, "贴图会话恢复启动失败：%s\n", started.error().message().zh.c_str());
    }
}

void smoke_step(ResidentState& state) {
    if (!state.watched) return;
    auto status = state.watched->process.wait(0);
    if (!status) return leave_loop(state, std::move(status).error());
    if (!status->has_value()) return;
    if (**status != 0) {
        return leave_loop(state, core::Error::untranslated(core::ErrorKind::internal, "Studio 截图工作进程测试失败"));
    }
    state.watched.reset();
    print_memory_line("resident_after_worker", ++state.smoke_iterations);
    if (state.smoke_iterations >= 5) return leave_loop(state);
    post_message(state, {kActionRequest, 0, 0});
}

void handle_timer(ResidentState& state, std::uint64_t id) {
    switch (id) {
        case kTimerCaptureHealth: return capture_health_tick(state);
        case kTimerRecordingWatchdog: return recording_watchdog(state);
        case kTimerPinSessionCheck:
            if (state.timers[kTimerPinSessionCheck]) state.timers[kTimerPinSessionCheck]->stop();
            if (state.pin_check_state == 1) start_pin_session_check(state);
            return;
        case kTimerIdleProbe:
            if (state.run.idle_probe) {
                print_memory_line("resident_idle", std::nullopt);
                leave_loop(state);
            }
            return;
        case kTimerSmoke:
            if (state.run.smoke) smoke_step(state);
            return;
        default: return;
    }
}

void handle_menu_choice(ResidentState& state, std::uint32_t id) {
    if (id == kMenuExit) return leave_loop(state);
    if (id == kMenuHelp) {
        if (auto started = launch_studio(state, {"--settings", "--page", "help"}); !started) {
            show_balloon(state, settings::pick_ui_text_pair(started.error().message()), true);
        }
        return;
    }
    if (const auto command = menu_command(id)) return run_command(state, *command);
    if (id == kMenuCloseAllPins) {
        if (auto closed = close_all_pins(state); !closed) {
            show_balloon(state, settings::pick_ui_text_pair(closed.error().message()), true);
        }
        return;
    }
    if (id >= kMenuFirstQuickAction && id < kMenuFirstQuickAction + kMenuQuickActionLimit) {
        state.quick_actions = settings::load_quick_actions(state.data_dir);
        const auto index = id - kMenuFirstQuickAction;
        if (index >= state.quick_actions.size()) return;
        const auto& action = state.quick_actions[index];
        if (!action.enabled || !action.tray) return;
        auto code = settings::encode_quick_action_code(action.recipe);
        if (!code) return leave_loop(state, std::move(code).error());
        post_message(state, {kActionRequest, action_word(state, *code), 0});
    }
}

void launch_pins(ResidentState& state, std::uint64_t which) {
    std::vector<std::vector<std::string>> launches;
    if (which == kPinLaunchQueued) {
        while (!state.tray_requests.empty()) {
            launches.push_back(tray_request_arguments(state.tray_requests.front()));
            state.tray_requests.pop_front();
        }
    } else {
        launches.push_back({which == 9 ? "--pin-file" : which == 10 ? "--pin-restore" : which == 16 ? "--pin-workspace"
                                                                                               : "--pin-clipboard"});
    }
    for (const auto& arguments : launches) {
        if (auto started = launch_studio(state, arguments); !started) {
            show_balloon(state, fmt::format(fmt::runtime(pick_ui_text("贴图启动失败：{}", "Failed to start the pin: {}")),
                                            settings::pick_ui_text_pair(started.error().message())), true);
        }
    }
}

// Translation before the handlers: tray events, trigger events and hotkeys become requests,
// handled in the same pass (no second trip through the queue), or commands; the rest is handled
// as it is.
void handle(ResidentState& state, ResidentMessage message) {
    switch (message.message) {
        case kTrayEvent: {
            const auto event = static_cast<TrayClick>(message.wparam);
            if (event == TrayClick::capture) return handle(state, {kActionRequest, 0, now_qpc()});
            if (event == TrayClick::menu) {
                if (const auto id = show_tray_menu(state)) handle_menu_choice(state, *id);
            }
            return;
        }
        case kHotkey: {
            const auto command = settings::find_command_slot(state.command_slots, message.wparam, message.lparam);
            if (command < settings::kCommandCount) {
                if (state.recording.active) return;
                const auto app_command = static_cast<AppCommand>(command);
                if (const auto kind = request_kind(app_command)) {
                    return handle(state, {kActionRequest, make_action_word(*kind, 0), now_qpc()});
                }
                return run_command(state, app_command);
            }
            if (const auto* slot = settings::find_quick_action_slot(state.quick_slots, message.wparam, message.lparam)) {
                return handle(state, {kActionRequest, action_word(state, slot->quick_code), now_qpc()});
            }
            return;
        }
        case kTriggerFired: {
            const auto number = message.wparam & 0xFF;
            if ((message.wparam >> 8) != state.triggers.generation || number < 1 || number > settings::kCommandCount) return;
            const auto index = static_cast<std::size_t>(number - 1);
            if (state.recording.active ||
                std::ranges::none_of(state.triggers.bindings, [&](const auto& entry) { return entry.first == index; })) {
                return;
            }
            // X11 has no foreground lock for a synthetic input to lift (release_foreground_lock).
            const auto command = static_cast<AppCommand>(index);
            if (const auto kind = request_kind(command)) {
                return handle(state, {kActionRequest, make_action_word(*kind, 0), now_qpc()});
            }
            return run_command(state, command);
        }
        case kListenerNotices: {
            const auto notices = take_listener_notices(*state.triggers.notices);
            if (notices.empty()) return;
            std::string joined;
            for (const auto& notice : notices) joined += (joined.empty() ? "" : "；") + notice;
            show_balloon(state, fmt::format(fmt::runtime(pick_ui_text("键盘／鼠标组合监听：{}", "Key/mouse combination listening: {}")), joined),
                         true);
            return;
        }
        case kActionRequest: {
            auto word = message.wparam;
            if (action_kind(word) == 0) word = action_word(state, action_quick_code(word));
            const auto qpc = static_cast<std::int64_t>(message.lparam);
            if (auto handled = handle_action_request(state, word, qpc > 0 ? qpc : core::qpc_now()); !handled) {
                leave_loop(state, std::move(handled).error());
            }
            return;
        }
        case kClose:
        case kCloseRequest: return leave_loop(state);
        case kSettingsChanged:
            if (state.recording.active) {
                state.recording.reload_pending = true;
                return;
            }
            return reload_bindings(state);
        case kHotkeyRecording:
            return hotkey_recording_notice(state, static_cast<std::uint32_t>(message.wparam), static_cast<std::int64_t>(message.lparam));
        case kPinLaunch: return launch_pins(state, message.wparam);
        case kCaptureStarted: return capture_started_notice(state, static_cast<std::uint32_t>(message.wparam));
        case kStandbyReady:
            return standby_ready_notice(state, static_cast<std::uint32_t>(message.wparam), message.lparam);
        case kFirstSurfaceShown: return first_surface_notice(state, static_cast<std::uint32_t>(message.wparam));
        case kQuickToast: return show_quick_toasts(state);
        case kTrayRecreate: return tray_appeared(state);
        case kTimer: return handle_timer(state, message.wparam);
        case kPinSessionChecked: return pin_session_checked(state, message.wparam);
        default: return;
    }
}

void drain(ResidentState& state) {
    if (state.draining) return;
    state.draining = true;
    while (!state.queue.empty() && !state.leaving) {
        const auto message = state.queue.front();
        state.queue.pop_front();
        if (!state.trace_enabled) {
            handle(state, message);
            continue;
        }
        // The wait for this message began when the previous one was handled.
        auto& trace = state.trace;
        const auto taken = core::qpc_now();
        trace.current = MessageRecord{message.message, state.window ? state.window->id() : 0,
                                      trace.previous ? trace.previous->dispatch_end : trace.loop_started, taken, core::qpc_now(), 0};
        handle(state, message);
        trace.current->dispatch_end = core::qpc_now();
        trace.previous = std::exchange(trace.current, std::nullopt);
    }
    if (state.health && !state.leaving) state.health->follow(state);
    state.draining = false;
}

// A copy-data packet of the mailbox (the design's WM_COPYDATA): accepted or not.
bool take_copy_data(ResidentState& state, const mailbox::CopyData& data) {
    if (data.tag == kPinRequestTag) {
        auto request = parse_tray_request(data.bytes);
        if (!request || state.tray_requests.size() >= kPinRequestQueueLimit) return false;
        state.tray_requests.push_back(std::move(*request));
        post_message(state, {kPinLaunch, kPinLaunchQueued, 0});
        return true;
    }
    if (data.tag == mailbox::kQuickToastTag) {
        auto toast = mailbox::parse_quick_toast_request(data.bytes);
        if (!toast || state.toasts.size() >= kToastQueueLimit) return false;
        state.toasts.push_back(std::move(*toast));
        post_message(state, {kQuickToast, 0, 0});
        return true;
    }
    return false;
}

}  // namespace

void post_message(ResidentState& state, const ResidentMessage& message) {
    state.queue.push_back(message);
    QMetaObject::invokeMethod(state.anchor.get(), [&state] { drain(state); }, Qt::QueuedConnection);
}

void leave_loop(ResidentState& state, std::optional<core::Error> error) {
    if (state.leaving) return;
    state.leaving = true;
    state.loop_error = std::move(error);
    QCoreApplication::exit(0);
}

bool accepted_from_display(std::uint32_t message) {
    switch (message) {
        case kClose:
        case kSettingsChanged:
        case kCaptureStarted:
        case kHotkeyRecording:
        case kStandbyReady:
        case kFirstSurfaceShown: return true;
        default: return false;
    }
}

void take_window_messages(ResidentState& state) {
    while (state.window && !state.leaving) {
        auto message = state.window->wait(0);
        if (!message) return leave_loop(state, std::move(message).error());
        if (!message->has_value()) return;
        if (accepted_from_display((*message)->message)) {
            post_message(state, {(*message)->message, (*message)->wparam, (*message)->lparam});
        }
    }
}

void take_mailbox_packets(ResidentState& state) {
    while (state.mailbox && !state.leaving) {
        auto packet = state.mailbox->accept_one();
        if (!packet || !packet->has_value()) return;
        auto& peer = **packet;
        const auto decoded = decode_mailbox_packet(peer.bytes);
        bool accepted = false;
        if (decoded) {
            if (const auto* message = std::get_if<ResidentMessage>(&*decoded)) {
                post_message(state, *message);
                accepted = true;
            } else if (const auto& data = std::get<mailbox::CopyData>(*decoded); data.tag == clipboard::kClipboardHandOverTag) {
                accepted = data.bytes.empty() && keep_handed_clipboard(state, std::move(peer.attached));
            } else if (data.tag == clipboard::kClipboardChannelTag) {
                accepted = data.bytes.empty() && keep_clipboard_channel(state, std::move(peer.attached));
            } else {
                accepted = take_copy_data(state, data);
            }
        }
        platform::reply_to_peer(peer, accepted ? platform::kPeerAccepted : platform::kPeerRefused);
    }
}

void take_hotkey_presses(ResidentState& state) {
    if (!state.hotkeys) return;
    auto presses = state.hotkeys->take_presses();
    if (!presses) return leave_loop(state, std::move(presses).error());
    for (const auto& press : *presses) post_message(state, {kHotkey, press.wparam, press.lparam});
}

void print_memory_line(std::string_view phase, std::optional<int> iteration) {
    const auto memory = platform::process_memory();
    const auto mib = [&](std::uint64_t bytes) { return memory ? static_cast<double>(bytes) / (1024.0 * 1024.0) : NAN; };
    const double working = mib(memory ? memory->working_set_bytes : 0);
    const double own = mib(memory ? memory->private_bytes : 0);
    const auto number = [](double value) { return std::isnan(value) ? std::string("NaN") : fmt::format("{:.2f}", value); };
    std::string line = fmt::format(R"({{"phase":"{}")", phase);
    if (iteration) line += fmt::format(R"(,"iteration":{})", *iteration);
    line += fmt::format(R"(,"working_set_mib":{},"private_mib":{}}})", number(working), number(own));
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace brivanta::resident
