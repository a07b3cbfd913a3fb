/*
 * Turns capture requests into work: a request goes to the standby worker if there is one,
 * otherwise to a newly spawned studio process. A request the standby cannot take yet is parked in
 * state.pending, and the health tick or the ready notice dispatches it later. The process that
 * takes a capture becomes state.watched, which holds back further requests until it reports its
 * start, ends or runs out of time. Pin commands reach the windows of the processes recorded along
 * the way. The functions share one ResidentState and take no lock on it, so calls must not
 * overlap.
 */
#include "resident/capture_dispatch.hpp"

#include <unistd.h>

#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include "capture/capture_failure.hpp"
#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "platform/named_mutex_watch.hpp"
#include "platform/window_system.hpp"
#include "resident/message_routing.hpp"
#include "resident/pin_commands.hpp"
#include "resident/resident_action.hpp"
#include "resident/tray_icon.hpp"
#include "resident/worker_exit.hpp"
#include "settings/quick_action.hpp"
#include "settings/quick_action_recipe.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::resident {

namespace {

// With the trace on, the request just dispatched and the messages around it.
void remember_dispatch(ResidentState& state, std::int64_t request_qpc) {
    // The copy stays until first_surface_notice prints and clears it; a later dispatch overwrites
    // one not yet printed.
    if (state.trace_enabled && state.trace.current) {
        state.trace.dispatched = DispatchRecord{request_qpc, *state.trace.current, state.trace.previous};
    }
}

pin::PinControlPlaces pin_places(const ResidentState& state) { return {state.data_dir, state.runtime_dir}; }

using settings::pick_ui_text;


// A string_view need not end in a null byte, so its length goes along with the pointer.
void err(std::string_view zh, const core::Error& error) {
    std::fprintf(stderr, "%.*s%s\n", static_cast<int>(zh.size()), zh.data(), error.message().zh.c_str());
}

bool capture_session_running(const ResidentState& state) {
    // The capture run holds the session mutex. The probe is one the session's watch does not see.
    auto held = platform::named_mutex_held(state.runtime_dir, kCaptureSessionMutexName);
    // A failed probe counts as no session, so it does not block a capture.
    return held && *held;
}

platform::SpawnOptions studio_start(const ResidentState& state, std::vector<std::string> arguments) {
    platform::SpawnOptions start;
    start.program = state.studio;
    start.arguments = std::move(arguments);
    return start;
}

// Asks without waiting. An empty status means running; an exit status and a failed query both
// count as ended.
bool process_running(platform::Process& process) {
    auto status = process.wait(0);
    return status && !status->has_value();
}

// One argument fills both awaiting_start and watch_exit: a capture passes true, so its start is
// awaited and a bad exit is reported, while other studio windows pass false. The start-notice
// limit counts from this call.
void watch(ResidentState& state, platform::Process process, bool flags, std::optional<StandbySubmissionTrace> trace) {
    state.watched = WatchedWorker{std::move(process), flags, flags, Clock::now(), std::move(trace)};
}

// More than a query: past the limit it clears the flag, so the note is printed once per worker and
// new requests are no longer held back. The worker itself stays watched.
bool awaiting_start(ResidentState& state) {
    if (!state.watched || !state.watched->awaiting_start) return false;
    if (Clock::now() - state.watched->since < kStartNoticeLimit) return true;
    std::fprintf(stderr, "截图进程 %d 在 10 秒内未报告启动，不再等待它\n", state.watched->process.pid());
    state.watched->awaiting_start = false;
    return false;
}

// Needs a standby to be present. The worker is moved out and the slot emptied first, so the state
// is already free for a successor when the closing, which may block for seconds, returns. An empty
// note keeps a failed stop off stderr.
void discard_standby(ResidentState& state, std::string_view stop_note) {
    auto worker = std::move(*state.standby);
    state.standby.reset();
    if (auto stopped = stop_standby_worker(worker); !stopped && !stop_note.empty()) err(stop_note, stopped.error());
    close_process_windows(worker.child);
}

// Standby dispatch: handled (true) when the worker took the request, keeps it pending, or failed.
bool dispatch_capture_request(ResidentState& state, const RequestRecord& request) {
    if (!state.standby) return false;
    // A failed poll is carried on as a failed delivery, so the branches below handle both alike.
    auto ready = poll_standby_ready(*state.standby);
    auto delivered = ready ? submit_standby_request(*state.standby, request.standby_kind, request.request_qpc, request.quick_code)
                           : core::Result<bool>(std::move(ready).error());
    if (delivered && *delivered) {
        // The trace and the child must be moved out before the reset destroys the standby record.
        auto trace = std::move(state.standby->trace);
        watch(state, std::move(state.standby->child), true, std::move(trace));
        state.standby.reset();
        state.pending.reset();
        return true;
    }
    // The worker answered but has not taken the request, so it is parked until the health tick or
    // the ready notice tries again.
    if (delivered) {
        state.pending = request;
        return true;
    }
    // Once the request is published the worker may already be acting on it, and sending it again
    // could capture twice. So it is cancelled, and the process is still watched for its exit.
    if (state.standby->submitted) {
        err("快速截图请求已发布但通知失败，本次取消且不重投：", delivered.error());
        capture::record_capture_failure("standby-submit", delivered.error().message().zh);
        if (auto stopped = stop_standby_worker(*state.standby); !stopped) err("已发布截图的原 IPC 取消失败：", stopped.error());
        watch(state, std::move(state.standby->child), true, std::nullopt);
        state.standby.reset();
        state.pending.reset();
        show_balloon(state, std::string(pick_ui_text("本次截图投递失败，请稍后重试。",
                                                     "This capture couldn't be started; please try again later.")), true);
        return true;
    }
    err("快速截图待命进程投递失败，重新准备：", delivered.error());
    discard_standby(state, "快速截图待命 IPC 停止失败：");
    // Parked before the new worker is started: if that start fails, ensure_standby_worker finds
    // the request, drops it and tells the user.
    state.pending = request;
    ensure_standby_worker(state);
    return true;
}

void take_pending(ResidentState& state) {
    if (!state.pending) return;
    const auto request = *state.pending;
    // Cleared before the dispatch, which may park the same request again; clearing afterwards
    // would lose it. The copy keeps its first arrival time, so being parked again does not extend
    // its limit.
    state.pending.reset();
    dispatch_capture_request(state, request);
}

// Keeps state.started, and with it the list from own_gui_process_ids, from growing with processes
// that have ended.
void remove_ended_processes(ResidentState& state) {
    std::erase_if(state.started, [](platform::Process& process) { return !process_running(process); });
}

}  // namespace

std::uint64_t action_word(const ResidentState& state, std::uint32_t quick_code) {
    // Code 0 is replaced only if the stored action both resolves and encodes; otherwise it stays 0
    // and the kind is derived from that.
    if (quick_code == 0) {
        if (auto recipe = settings::resolve_quick_action(state.quick_actions, "capture")) {
            if (auto code = settings::encode_quick_action_code(*recipe)) quick_code = *code;
        }
    }
    return make_action_word(kind_of_quick_code(quick_code), quick_code);
}

// The guards drop a request for an unknown code, behind one already pending, after a failed exit
// check, before the last capture has reported its start, or during a running session. All of these
// return success, as does a failed spawn outside smoke mode, because an error would end the loop.
core::Result<void> handle_action_request(ResidentState& state, std::uint64_t word, std::int64_t request_qpc) {
    const auto code = action_quick_code(word);
    if (!settings::decode_quick_action_code(code)) return {};
    // Comes before the pending test, so that an overdue request can be dropped and does not block
    // this one.
    expire_pending_request(state);
    if (state.pending) return {};
    // A worker that has ended leaves the slot here, so awaiting_start below does not wait for a
    // dead process.
    if (auto running = check_capture_worker_exit(state); !running) {
        show_balloon(state, fmt::format(fmt::runtime(pick_ui_text("截图进程状态检查失败：{}", "Failed to check the capture process: {}")),
                                        settings::pick_ui_text_pair(running.error().message())), true);
        return {};
    }
    remove_ended_processes(state);
    if (awaiting_start(state)) return {};
    if (capture_session_running(state)) return {};
    // This worker is still alive but no longer blocks a capture. Moving it to started frees the
    // slot and keeps its pin windows within reach of the pin commands.
    if (state.watched) {
        state.started.push_back(std::move(state.watched->process));
        state.watched.reset();
    }
    const auto option = std::string(action_option(action_kind(word), state.run.smoke));
    // A request without a usable time counts from now.
    if (request_qpc <= 0) request_qpc = core::qpc_now();
    if (!state.run.smoke && is_capture_option(option)) {
        const RequestRecord request{Clock::now(), standby_request_kind(option), request_qpc, code};
        // The answer is false only when there is no standby worker, and then the request falls
        // through to a new process.
        if (dispatch_capture_request(state, request)) {
            remember_dispatch(state, request_qpc);
            return {};
        }
    }
    std::vector<std::string> arguments{option};
    if (code != 0) {
        arguments.emplace_back("--quick");
        arguments.push_back(quick_code_argument(code));
    }
    auto start = studio_start(state, arguments);
    // A new process learns the request time from its environment; a standby worker gets it with
    // the submission.
    start.environment_overrides.push_back(fmt::format("BRIVANTA_STARTUP_REQUEST_QPC={}", request_qpc));
    auto process = platform::Process::spawn(start);
    if (!process) {
        if (state.run.smoke) return std::unexpected(std::move(process).error());
        show_balloon(state, fmt::format(fmt::runtime(pick_ui_text("无法启动 Studio 截图：{}", "Cannot start the Studio capture: {}")),
                                        settings::pick_ui_text_pair(process.error().message())), true);
        return {};
    }
    const bool capture = is_capture_option(option);
    watch(state, std::move(*process), capture, std::nullopt);
    if (capture) remember_dispatch(state, request_qpc);
    return {};
}

// Does nothing when standby is disabled or a worker is already there, so callers need not check
// first. If the start fails, a waiting request is dropped with a balloon, as no worker is left to
// take it; without one the failure goes to stderr only.
void ensure_standby_worker(ResidentState& state) {
    if (!state.standby_enabled || state.standby) return;
    auto worker = start_standby_worker({state.studio, state.window->id(), state.instance_token, state.runtime_dir,
                                        state.trace_enabled});
    if (worker) {
        state.standby = std::move(*worker);
        return;
    }
    err("快速截图待命进程准备失败：", worker.error());
    if (state.pending) {
        state.pending.reset();
        show_balloon(state, std::string(pick_ui_text("快速截图准备失败，请重新点击托盘截图。",
                                                     "Capture preparation failed; click the tray icon to capture again.")), true);
    }
}

void expire_pending_request(ResidentState& state) {
    // The limit is not applied while a capture's start is awaited or a submission is under way.
    // This is why callers ask again after steps that may have ended either.
    if (awaiting_start(state) || (state.standby && state.standby->submitted) || !state.pending) return;
    // Reaching the limit is enough: with 10 seconds, a request 9.9 s old stays and one exactly 10
    // s old is dropped.
    if (Clock::now() - state.pending->received < kPendingLimit) return;
    state.pending.reset();
    show_balloon(state, std::string(pick_ui_text("截图准备等待超过 10 秒，请重新点击截图。",
                                                 "Capture preparation took more than 10 seconds; please try again.")), true);
}

// One pass in a fixed order: ended processes are cleared, a missing standby is replaced, then a
// waiting request is dispatched. While a capture is starting or holds the session mutex the pass
// stops early, so the next standby is prepared only after that.
void capture_health_tick(ResidentState& state) {
    if (auto running = check_capture_worker_exit(state); !running) err("截图进程状态检查失败：", running.error());
    expire_pending_request(state);
    // A dead worker must leave the slot, or ensure_standby_worker below would take it for a usable
    // one.
    if (state.standby && !standby_worker_running(*state.standby)) state.standby.reset();
    if (awaiting_start(state) || capture_session_running(state)) return;
    ensure_standby_worker(state);
    // A bound worker is asked again only for a pending request: the answer serves nothing else,
    // and asking costs X round trips every second of an idle resident.
    if (!state.standby || (state.standby->bound && !state.pending)) {
        expire_pending_request(state);
        return;
    }
    auto ready = poll_standby_ready(*state.standby);
    // Unlike a failed check in standby_ready_notice, a failed poll keeps the worker and the
    // request, and a later tick can ask again.
    if (!ready) {
        err("快速截图待命 READY 补查失败，保留原进程：", ready.error());
        return;
    }
    // Time has passed during the poll, so the age is checked once more before the request is
    // dispatched.
    expire_pending_request(state);
    if (*ready) take_pending(state);
}

// The pid and window come with a message, so they are checked against the standby worker before
// anything is dispatched. An error replaces the worker while a waiting request stays for its
// successor; a plain false changes nothing.
void standby_ready_notice(ResidentState& state, std::uint32_t pid, std::uint64_t window) {
    expire_pending_request(state);
    if (!state.standby) return;
    auto bound = check_standby_properties(*state.standby, pid, window);
    if (!bound) {
        err("快速截图待命 READY 核验失败，重新准备：", bound.error());
        // The failed check has just been reported, so the empty note leaves out a second line
        // about the stop.
        discard_standby(state, {});
        ensure_standby_worker(state);
        return;
    }
    if (!*bound) return;
    expire_pending_request(state);
    take_pending(state);
}

void capture_started_notice(ResidentState& state, std::uint32_t pid) {
    // A late notice from an earlier worker carries another pid and must not end the wait for the
    // current one.
    if (state.watched && static_cast<std::uint32_t>(state.watched->process.pid()) == pid) {
        state.watched->awaiting_start = false;
    }
}

// Prints up to two traces for the watched worker: the standby submission, if it was made to this
// pid, and the dispatch record, which spawned captures have too. Each is cleared once printed, so
// a repeated notice adds nothing.
void first_surface_notice(ResidentState& state, std::uint32_t pid) {
    if (!state.watched || static_cast<std::uint32_t>(state.watched->process.pid()) != pid) return;
    if (state.watched->trace && state.watched->trace->worker_pid == pid) {
        std::printf("%s\n", standby_submission_trace_line(*state.watched->trace, static_cast<std::uint32_t>(::getpid())).c_str());
        std::fflush(stdout);
        state.watched->trace.reset();
    }
    if (state.trace_enabled && state.trace.dispatched) {
        const TraceContext context{static_cast<std::uint32_t>(::getpid()), pid, static_cast<std::uint64_t>(::gettid()), false,
                                   state.window ? state.window->id() : 0, core::qpc_now()};
        grab::emit_startup_trace_text(dispatch_trace_line(*state.trace.dispatched, context));
        state.trace.dispatched.reset();
    }
}

// False covers both no watched worker and one that has just ended. An ended worker leaves the slot
// whatever its status, but only a non-zero status with watch_exit set is recorded and shown. If
// the query fails the slot is left as it was.
core::Result<bool> check_capture_worker_exit(ResidentState& state) {
    if (!state.watched) return false;
    BRIVANTA_TRY(const auto status, state.watched->process.wait(0));
    if (!status) return true;
    const auto pid = static_cast<std::uint32_t>(state.watched->process.pid());
    if (*status != 0 && state.watched->watch_exit) {
        record_worker_exit(capture::diagnostics_dir(state.environment), pid, *status);
        std::fprintf(stderr, "截图工作进程异常退出：%s\n", exit_status_text(*status).c_str());
        show_balloon(state, std::string(pick_ui_text("截图会话异常结束，请重新触发。",
                                                     "The capture session ended unexpectedly; please start it again.")), true);
    }
    state.watched.reset();
    return false;
}

core::Result<void> launch_studio(ResidentState& state, const std::vector<std::string>& arguments) {
    BRIVANTA_TRY(auto process, platform::Process::spawn(studio_start(state, arguments)));
    // Goes to started rather than watched: no start notice is awaited and a bad exit is not
    // reported, but the pin commands can find its windows.
    state.started.push_back(std::move(process));
    return {};
}

// The first switch returns for commands that need just a message or a new process; the rest fall
// through to the second, so the process list is built only for them. A command known to neither
// succeeds without effect.
core::Result<void> run_pin_command(ResidentState& state, settings::AppCommand command) {
    using settings::AppCommand;
    // Posts the request instead of acting on it, so a menu command passes the same guards in
    // handle_action_request. The time is taken now, so any delay in the queue counts towards the
    // request.
    const auto request = [&](std::uint32_t kind) {
        post_message(state, {kActionRequest, make_action_word(kind, 0), static_cast<std::uint64_t>(core::qpc_now())});
        return core::Result<void>{};
    };
    switch (command) {
        case AppCommand::capture_region: return request(kKindRegion);
        case AppCommand::capture_current_screen: return request(kKindCurrentScreen);
        case AppCommand::capture_all_screens: return request(kKindAllScreens);
        case AppCommand::app_gallery: return request(kKindGallery);
        case AppCommand::app_settings: return request(kKindSettings);
        case AppCommand::pin_clipboard: return launch_studio(state, {"--pin-clipboard"});
        case AppCommand::pin_restore: return launch_studio(state, {"--pin-restore"});
        case AppCommand::pin_workspace: return launch_studio(state, {"--pin-workspace"});
        case AppCommand::pin_file: return launch_studio(state, {"--pin-file"});
        default: break;
    }
    const auto places = pin_places(state);
    const auto own = own_gui_process_ids(state);
    switch (command) {
        case AppCommand::pin_group_toggle_visibility: {
            BRIVANTA_TRY(const auto affected, toggle_group_visibility(places, own));
            if (affected == 0) notify_no_open_pins(state);
            return {};
        }
        case AppCommand::pin_restore_interaction: {
            // Every pin of ours has its workspace record: none lies outside the workspace.
            BRIVANTA_TRY(const auto restored, broadcast_pin_command(places, own, PinBroadcast::restore_interaction));
            if (restored == 0) notify_no_open_pins(state);
            return {};
        }
        case AppCommand::pin_group_next:
        case AppCommand::pin_group_previous: {
            BRIVANTA_TRY(const auto workspace, switch_pin_group(places, command == AppCommand::pin_group_next));
            const auto group = std::ranges::find(workspace.groups, workspace.current_group, &pin::WireGroup::id);
            // If the current id is not among the groups there is no name to show, and the switch
            // still succeeds.
            if (group != workspace.groups.end()) {
                show_balloon(state, fmt::format(fmt::runtime(pick_ui_text("当前分组：{}", "Current group: {}")), group->name), false);
            }
            return {};
        }
        default: return {};
    }
}

core::Result<void> close_all_pins(ResidentState& state) {
    BRIVANTA_TRY(const auto closed, broadcast_pin_command(pin_places(state), own_gui_process_ids(state), PinBroadcast::close_all));
    // Shown on each such call, without the three-second limit of notify_no_open_pins.
    if (closed == 0) show_balloon(state, std::string(pick_ui_text("当前没有可操作的贴图。", "There are no pins to act on.")), false);
    return {};
}

// The standby worker is left out; it joins the list once it takes a capture and becomes the
// watched process.
std::vector<std::int32_t> own_gui_process_ids(const ResidentState& state) {
    std::vector<std::int32_t> ids;
    for (const auto& process : state.started) ids.push_back(process.pid());
    if (state.watched) ids.push_back(state.watched->process.pid());
    return ids;
}

void notify_no_open_pins(ResidentState& state) {
    const auto now = Clock::now();
    // A suppressed notice does not restart the interval: of calls at 0, 2 and 3 seconds, the first
    // and the last show a balloon.
    if (state.last_no_pins_notice && now - *state.last_no_pins_notice < std::chrono::seconds(3)) return;
    state.last_no_pins_notice = now;
    show_balloon(state, std::string(pick_ui_text("当前分组没有打开的贴图。", "There are no open pins in this group.")), false);
}

// Blocks the caller until the process ends or the deadline passes, and after the kill it waits
// without limit for the exit.
void close_process_windows(platform::Process& process) {
    auto& windows = platform::window_system();
    int pins = 0;
    if (auto list = windows.top_level_windows()) {
        for (const auto& window : *list) {
            if (window.pid != process.pid()) continue;
            // The property is set before the close message is posted, so it is already in place
            // when the pin window handles the close.
            if (auto pin = windows.get_window_property(window.id, "Brivanta.Pin.v1"); pin && *pin != 0) {
                ++pins;
                (void)windows.set_window_property(window.id, "Brivanta.Pin.ExitPreserve", 1);
            }
            (void)windows.post_window_message(window.id, platform::kWmClose, 0, 0);
        }
    }
    // Each pin window adds to the time allowed: none gives 2 s, two give 2 + 8 × 2 = 18 s.
    const auto deadline = Clock::now() + std::chrono::seconds(2 + 8 * pins);
    while (Clock::now() < deadline) {
        auto status = process.wait(0);
        if (!status || status->has_value()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    (void)process.kill();
    (void)process.wait(std::nullopt);
}

}  // namespace brivanta::resident
