/*
 * Starts a capture process ahead of need, proves that a window and a shared block belong to it,
 * and passes it a request over one of two transports. A StandbyWorker carries the state between
 * calls: starting fills its identity, check_standby_properties binds it to a window and a
 * transport, and submitting needs that binding. poll_standby_ready can reach the same binding
 * through the named channel. Binding, submitting and stopping check the identity afresh, because
 * the window or the process can go away between calls.
 */
#include "resident/standby_requester.hpp"

#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "capture/standby_controller.hpp"
#include "core/time.hpp"
#include "platform/peer_socket.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_system.hpp"
#include "settings/quick_action_recipe.hpp"

namespace brivanta::resident {

namespace {

constexpr int kFallbackSendMs = 2000;

core::Error standby_error(std::string zh) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(zh)); }

// An absent property and a failed read both come back as 0, so a comparison proves something only
// when the expected value is not 0.
std::uint64_t property(std::uint64_t window, std::string_view name) {
    auto value = platform::window_system().get_window_property(static_cast<platform::NativeWindow>(window), name);
    return value ? *value : 0;
}

bool ready_flag(std::uint64_t window) {
    const auto ready = property(window, "Brivanta.Standby.Ready");
    return ready != 0 && ready != ~std::uint64_t{0};
}

// The worker's block names this worker and window, is ready and not stopped or granted yet.
bool block_ready(const capture::StandbyChannel& channel, const capture::StandbyIdentity& identity, std::uint64_t window) {
    const auto& block = channel.block();
    return capture::check_standby_block(block, identity, window) &&
           capture::load_state(block) == static_cast<std::uint32_t>(capture::StandbyState::Ready) &&
           !capture::stop_set(block) && block.foreground_grant == 0;
}

bool missing_object(const core::Error& error) { return error.detail() == ENOENT || error.kind() == core::ErrorKind::not_found; }

}  // namespace

core::Result<StandbyWorker> start_standby_worker(const StandbyStart& start) {
    const std::int64_t token = core::qpc_now();
    // A zero token would match a window that lacks the token property, since property() reads that
    // as 0, so neither token may be 0.
    if (token <= 0 || start.resident_token == 0) return standby_error("待命进程缺少有效实例标识");
    const auto resident_pid = static_cast<std::uint32_t>(::getpid());
    platform::SpawnOptions spawn;
    spawn.program = start.studio;
    spawn.arguments = {"--capture-standby", std::to_string(resident_pid), std::to_string(start.resident_window),
                       std::to_string(token), std::to_string(start.resident_token)};
    BRIVANTA_TRY(auto child, platform::Process::spawn(spawn));
    // The child's pid is known only after the spawn, so the identity is completed here, before the
    // child is moved into the worker.
    const capture::StandbyIdentity identity{start.resident_token, static_cast<std::uint64_t>(token),
                                            start.resident_window, resident_pid, static_cast<std::uint32_t>(child.pid())};
    return StandbyWorker{std::move(child), identity, start.runtime_dir, false, 0,
                         capture::StandbyTransport::NamedEventMapping, std::nullopt, false, start.trace_enabled,
                         std::nullopt};
}

bool standby_worker_running(StandbyWorker& worker) {
    auto status = worker.child.wait(0);
    // wait(0) asks without blocking. An empty status means still running; a failed wait counts as
    // not running, so callers treat such a worker as gone.
    return status && !status->has_value();
}

// The pid alone would not do, as one process can own several windows: the class must fit too, and
// four properties must repeat the identity given at the spawn. The tokens tie the window to this
// one start. A failed query gives false, not an error.
bool is_own_standby_window(StandbyWorker& worker, std::uint64_t window) {
    if (window == 0 || !standby_worker_running(worker)) return false;
    const auto native = static_cast<platform::NativeWindow>(window);
    const auto placement = platform::query_window_placement(native);
    if (!placement || placement->pid != static_cast<std::int32_t>(worker.pid())) return false;
    const auto class_name = platform::window_class_name(native);
    if (!class_name || *class_name != capture::kStandbyWindowClass) return false;
    const auto& id = worker.identity;
    return property(window, "Brivanta.Standby.Owner") == id.resident_pid &&
           property(window, "Brivanta.Standby.OwnerWindow") == id.resident_window &&
           property(window, "Brivanta.Standby.Token") == id.standby_token &&
           property(window, "Brivanta.Standby.ParentToken") == id.resident_instance_token;
}

// False means that the notice came from another process or window; past that first test the worker
// is ours and a mismatch is an error. The worker changes only after the checks have passed, so a
// refusal leaves its binding as it was.
core::Result<bool> check_standby_properties(StandbyWorker& worker, std::uint32_t pid, std::uint64_t window) {
    if (pid != worker.pid() || !is_own_standby_window(worker, window)) return false;
    if (property(window, "Brivanta.Standby.TransportVersion") != capture::kStandbyVersion ||
        property(window, "Brivanta.Standby.MetadataBytes") != capture::kStandbyBlockBytes || !ready_flag(window)) {
        return standby_error("待命窗口未发布完整传输版本及 READY");
    }
    const auto transport = property(window, "Brivanta.Standby.Transport");
    if (transport == static_cast<std::uint64_t>(capture::StandbyTransport::NamedEventMapping)) {
        BRIVANTA_TRY(auto channel, capture::open_standby_channel(worker.identity));
        if (!block_ready(channel, worker.identity, window)) {
            return standby_error("待命 IPC READY 绑定或状态不符；拒绝窗口回退");
        }
        worker.channel = std::move(channel);
    } else if (transport == static_cast<std::uint64_t>(capture::StandbyTransport::WindowOnlyFallback)) {
        // An empty channel is what marks the fallback: submit_standby_request accepts that
        // transport only without a channel, and the named one only with it.
        worker.channel.reset();
    } else {
        return standby_error("待命窗口未公布支持的请求传输");
    }
    worker.transport = static_cast<capture::StandbyTransport>(transport);
    worker.bound = true;
    worker.standby_window = window;
    return true;
}

core::Result<bool> poll_standby_ready(StandbyWorker& worker) {
    // Once bound, ready means that no request was submitted and the window still passes the
    // identity check. Nothing here sets the submitted flag back, so a worker that has its request
    // reports false from then on.
    if (worker.bound) return !worker.submitted && is_own_standby_window(worker, worker.standby_window);
    BRIVANTA_TRY(const auto status, worker.child.wait(0));
    if (status.has_value()) return false;
    auto channel = capture::open_standby_channel(worker.identity);
    if (!channel) {
        // A worker on the fallback transport has no named objects; its ready notice binds it.
        if (missing_object(channel.error())) return false;
        return std::unexpected(std::move(channel).error());
    }
    const auto window = channel->block().standby_window;
    // A block that exists but is not filled in yet is normal during start-up. These tests answer
    // it with false; going straight to check_standby_properties could turn the same state into an
    // error.
    if (window == 0 || !block_ready(*channel, worker.identity, window) || !is_own_standby_window(worker, window) ||
        !ready_flag(window)) {
        return false;
    }
    return check_standby_properties(worker, worker.pid(), window);
}

// The submitted flag is not consulted here; poll_standby_ready reports it. An early return leaves
// the flag and the stored trace untouched, so a request counts as handed over only once publishing
// succeeded or the worker accepted the packet.
core::Result<bool> submit_standby_request(StandbyWorker& worker, std::uint32_t kind, std::int64_t request_qpc,
                                          std::uint32_t quick_code) {
    if (!worker.bound) return false;
    if (kind >= 3 || request_qpc <= 0) return standby_error("待命请求 mode/QPC 无效");
    BRIVANTA_TRY_VOID(settings::decode_quick_action_code(quick_code));
    StandbySubmissionTrace trace{request_qpc, worker.pid(), worker.standby_window, worker.transport};
    // With tracing off the marks stay 0 and the clock is not read. Steps that the chosen transport
    // does not run keep 0 as well.
    const auto mark = [&](std::int64_t& at) { at = worker.trace_enabled ? core::qpc_now() : 0; };
    mark(trace.identity_begin);
    if (!is_own_standby_window(worker, worker.standby_window)) return standby_error("待命窗口已失效");
    // Read from the window again, not from the worker: if a channel is bound but the window now
    // announces the fallback, neither delivery branch fits and the request is refused.
    const auto transport = property(worker.standby_window, "Brivanta.Standby.Transport");
    const capture::StandbyRequestValues values{kind, quick_code, request_qpc};
    if (transport == static_cast<std::uint64_t>(capture::StandbyTransport::NamedEventMapping) && worker.channel) {
        if (!capture::check_standby_block(worker.channel->block(), worker.identity, worker.standby_window)) {
            return standby_error("待命 IPC 请求身份变更");
        }
        mark(trace.identity_end);
        // X11 has no foreground lock to lift: the worker raises its own window through the window
        // manager, so the grant is always given.
        mark(trace.publish_begin);
        BRIVANTA_TRY_VOID(capture::publish_standby_request(*worker.channel, worker.identity, worker.standby_window,
                                                           values, true));
        worker.submitted = true;
        mark(trace.publish_end);
    } else if (transport == static_cast<std::uint64_t>(capture::StandbyTransport::WindowOnlyFallback) && !worker.channel) {
        mark(trace.identity_end);
        mark(trace.notify_begin);
        const auto packet = capture::encode_fallback_request(values);
        BRIVANTA_TRY(const auto answer, platform::send_peer_message(
                                            capture::standby_socket_path(worker.runtime_dir, worker.pid()), packet,
                                            kFallbackSendMs));
        if (answer != platform::kPeerAccepted) return standby_error("待命进程拒绝了请求");
        worker.submitted = true;
        mark(trace.notify_end);
    } else {
        return standby_error(worker.channel ? "待命请求传输变更；拒绝降级投递" : "待命 IPC 通道尚未绑定");
    }
    if (worker.trace_enabled) worker.trace = trace;
    return true;
}

// A stop is signalled only on a block whose identity still matches; a mismatch is an error. A
// worker without a channel, not yet bound or on the fallback, is looked up by its identity, and
// finding no channel there gives plain false.
core::Result<bool> stop_standby_worker(StandbyWorker& worker) {
    if (!standby_worker_running(worker)) return false;
    if (worker.channel) {
        // A worker that saw the resident close has set the stop itself and takes its window down
        // on its own: checking that window now would race its leaving, and no stop is owed.
        if (capture::stop_set(worker.channel->block())) return false;
        const auto window = worker.channel->block().standby_window;
        if (!capture::check_standby_block(worker.channel->block(), worker.identity, window) ||
            !is_own_standby_window(worker, window) ||
            property(window, "Brivanta.Standby.Transport") != static_cast<std::uint64_t>(capture::StandbyTransport::NamedEventMapping)) {
            return standby_error("待命 IPC 停止身份不符");
        }
        capture::signal_standby_stop(*worker.channel);
        return true;
    }
    auto channel = capture::open_standby_channel(worker.identity);
    if (!channel) return false;
    if (capture::load_state(channel->block()) == 0) return false;
    const auto window = channel->block().standby_window;
    if (!capture::check_standby_block(channel->block(), worker.identity, window) || !is_own_standby_window(worker, window)) {
        return standby_error("待命 IPC 提前停止身份不符；未写入对象");
    }
    capture::signal_standby_stop(*channel);
    return true;
}

std::string standby_submission_trace_line(const StandbySubmissionTrace& trace, std::uint32_t own_pid) {
    // ordered_json keeps the keys in the order written here, where the plain json type would sort
    // them by name.
    nlohmann::ordered_json line{
        {"phase", "standby_request_submission"},
        {"pid", own_pid},
        {"worker_pid", trace.worker_pid},
        {"control_window", trace.control_window},
        {"transport", capture::standby_transport_name(trace.transport)},
        {"request_qpc", trace.request_qpc},
        {"identity_validation_begin_qpc", trace.identity_begin},
        {"identity_validation_end_qpc", trace.identity_end},
        {"allow_foreground_begin_qpc", trace.allow_foreground_begin},
        {"allow_foreground_end_qpc", trace.allow_foreground_end},
        {"metadata_publish_begin_qpc", trace.publish_begin},
        {"metadata_publish_end_qpc", trace.publish_end},
        {"notify_begin_qpc", trace.notify_begin},
        {"notify_end_qpc", trace.notify_end},
        {"foreground_complete_begin_qpc", trace.foreground_complete_begin},
        {"foreground_complete_end_qpc", trace.foreground_complete_end},
        {"allow_foreground_succeeded", trace.allow_foreground_succeeded},
        {"emitted_after_actual_surface_ready", true},
    };
    return line.dump();
}

std::optional<std::string> take_standby_submission_trace(StandbyWorker& worker, std::uint32_t pid,
                                                         std::uint32_t own_pid) {
    // A notice from another pid leaves the trace in place for the right one; a match takes it, so
    // a repeated notice yields no second line.
    if (!worker.trace || worker.trace->worker_pid != pid) return std::nullopt;
    auto line = standby_submission_trace_line(*worker.trace, own_pid);
    worker.trace.reset();
    return line;
}

}  // namespace brivanta::resident
