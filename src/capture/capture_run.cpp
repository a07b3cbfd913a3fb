#include "capture/capture_run.hpp"

#include "capture/session_lock.hpp"
#include "capture/startup_records.hpp"
#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "platform/foreground_window.hpp"
#include "settings/quick_action_store.hpp"

namespace brivanta::capture {

namespace {

double ms_since(std::int64_t start) { return core::qpc_elapsed_ms(start, core::qpc_now()); }

// The preparation task "brivanta-freeze": joined exactly once, to take its result or to drop it.
// An exception escaping the freeze leaves the result slot empty, which the join reports.
class PreparationTask {
public:
    void start(std::function<core::Result<PreparedCapture>()> freeze) {
        auto slot = result_;
        thread_ = core::NamedThread("brivanta-freeze", [slot, freeze = std::move(freeze)](core::CancelToken) {
            *slot = freeze();
            return core::ok();
        });
    }
    bool running() const { return thread_.joinable(); }
    core::Result<PreparedCapture> join() {
        if (!thread_.joinable()) return core::Error::internal("冻结准备任务只回收一次");
        thread_.join();
        if (!*result_) return core::Error::internal(kFreezeTaskPanicText);
        auto result = std::move(**result_);
        result_->reset();
        return result;
    }
    // Joins a task still running and drops what it gave (its first surface closes with it).
    void discard() {
        if (!thread_.joinable()) return;
        thread_.join();
        if (*result_ && **result_ && (**result_)->first_surface) (void)(**result_)->first_surface->close();
        result_->reset();
    }
    ~PreparationTask() { discard(); }

private:
    std::shared_ptr<std::optional<core::Result<PreparedCapture>>> result_ =
        std::make_shared<std::optional<core::Result<PreparedCapture>>>();
    core::NamedThread thread_;
};

// Closes the first surface the user already ended the capture on; its result is the run's.
core::Result<void> end_on_first_surface(const std::shared_ptr<FirstSurfaceControl>& surface) { return surface->close(); }

// An early finishing action is not an end: the capture window carries it out.
bool cancelled_on(const std::shared_ptr<FirstSurfaceControl>& surface) { return surface && surface->ending().cancelled; }

core::Error capture_window_not_built() {
    return not_built_error({"截图窗口尚未构建：本程序只能显示快速首屏",
                            "The capture window is not built yet: this program shows only the first surface"});
}

// Until the capture window exists, the first surface is the capture's whole interface: the run
// waits for the user to end it there, or for the standby instance to be stopped (the resident
// program ended), which closes it. A cancel ends the capture; a finishing action is the point of
// the hand-over, which this program cannot pass: the surface is closed and the run says so.
core::Result<void> run_without_capture_window(const PreparedCapture& prepared, CaptureRunMode mode,
                                              StandbyHooks* standby) {
    if (!prepared.first_surface) return capture_window_not_built();
    // A self-test has no user to end the surface: it reached the hand-over, which is as far as it
    // goes here.
    if (mode != CaptureRunMode::Normal) {
        BRIVANTA_TRY_VOID(prepared.first_surface->close());
        return capture_window_not_built();
    }
    constexpr auto kStopCheck = std::chrono::milliseconds(200);
    while (!prepared.first_surface->wait_ended(standby != nullptr ? std::optional(kStopCheck) : std::nullopt)) {
        if (auto active = standby->ensure_active(); !active) return active;
    }
    if (prepared.first_surface->ending().cancelled) return core::ok();
    BRIVANTA_TRY_VOID(prepared.first_surface->close());
    return capture_window_not_built();
}

// Asked of the window system only for the window source, before anything of ours is shown.
ActiveWindowRect foreground_window_rect(const std::optional<settings::QuickActionRecipe>& recipe,
                                        platform::WindowSystem* windows) {
    if (!recipe || recipe->source != 4 || windows == nullptr) return {};
    const auto foreground = platform::foreground_window();
    if (!foreground || *foreground == platform::NativeWindow{}) return {};
    const auto listed = windows->top_level_windows();
    if (!listed) return {};
    return active_window_rect_for(recipe, *foreground, *listed);
}

}  // namespace

ActiveWindowRect active_window_rect_for(const std::optional<settings::QuickActionRecipe>& recipe,
                                        platform::NativeWindow foreground,
                                        std::span<const platform::TopLevelWindow> windows) {
    if (!recipe || recipe->source != 4 || foreground == platform::NativeWindow{}) return {};
    for (const auto& window : windows) {
        if (window.id != foreground || !window.visible) continue;
        const auto& frame = window.visible_frame ? *window.visible_frame : window.outer_rect;
        if (frame.width <= 0 || frame.height <= 0) return {};
        return {true, {frame.x, frame.y, static_cast<std::uint32_t>(frame.width), static_cast<std::uint32_t>(frame.height)}};
    }
    return {};
}

std::optional<settings::QuickActionRecipe> effective_quick_action(
    const CaptureRunRequest& request, std::optional<settings::QuickActionRecipe> decoded,
    const std::optional<std::vector<settings::QuickAction>>& stored) {
    if (decoded) return decoded;
    if (request.mode != CaptureRunMode::Normal) return std::nullopt;
    settings::QuickActionRecipe recipe;
    recipe.steps = {1, 0, 0};
    if (stored) {
        if (auto resolved = settings::resolve_quick_action(*stored, "capture")) recipe = *resolved;
    }
    recipe.source = request.all_screens ? 3 : request.fullscreen ? 2 : 0;
    recipe.edit_first = true;
    return recipe;
}

core::Result<void> run_capture_session(const CaptureRunRequest& request, const CaptureRunContext& context) {
    const std::int64_t start_qpc = core::qpc_now();
    StandbyHooks* standby = context.services.standby;

    auto acquired = acquire_capture_session(context.runtime_dir);
    if (!acquired) return acquired.error();
    std::shared_ptr<CaptureSessionLock> session = *acquired;
    if (!session) {
        if (request.mode == CaptureRunMode::Normal) return core::ok();
        return core::Error::busy({kSessionBusyText, "A capture session is running; the interface test cannot run"});
    }
    // Released on every way out, after the task (declared later, so destroyed first) was joined.
    struct Release {
        std::shared_ptr<CaptureSessionLock> session;
        ~Release() { session->release(); }
    } release{session};

    bool notified = false;
    if (standby != nullptr) {
        BRIVANTA_TRY(bool sent, standby->notify_capture_started());
        notified = sent;
    }
    if (!notified && context.notify_resident_capture_started) context.notify_resident_capture_started();

    BRIVANTA_TRY(auto recipe, settings::decode_quick_action_code(request.quick_code));

    FreezeRequest freeze;
    freeze.active_window = foreground_window_rect(recipe, context.services.windows);
    freeze.fullscreen = request.fullscreen;
    freeze.all_screens = request.all_screens;
    freeze.mode = request.mode;
    freeze.recipe = recipe;
    freeze.switches = context.switches;
    freeze.trace = context.trace;
    freeze.surface_mode = surface_mode_for(request.mode, context.startup_surface);
    freeze.dxgi_backend = context.dxgi_backend;
    freeze.start_qpc = start_qpc;
    freeze.session = session;
    const FreezeServices services = context.services;

    // What the window host prepared early is dropped on this thread when no window took it.
    struct PreparedUi {
        CaptureWindowHost* host = nullptr;
        ~PreparedUi() {
            if (host != nullptr) host->discard_prepared();
        }
    } prepared_ui;
    std::optional<PreparedCapture> prepared;
    PreparationTask task;
    std::shared_ptr<FirstSurfaceControl> surface;
    if (context.startup_serial == "1") {
        BRIVANTA_TRY(auto ready, freeze_desktop_for_capture(freeze, services, std::nullopt));
        prepared = std::move(ready);
        surface = prepared->first_surface;
    } else {
        const bool gated = freeze.surface_mode && context.startup_serial != "0";
        std::optional<SurfaceGate::Receiver> gate_receiver;
        std::optional<SurfaceGate::Sender> gate_sender;
        if (gated) {
            auto [sender, receiver] = SurfaceGate::make(1);
            gate_sender.emplace(std::move(sender));
            gate_receiver.emplace(std::move(receiver));
        }
        task.start([freeze, services, gate = std::move(gate_sender)]() mutable {
            return freeze_desktop_for_capture(freeze, services, std::move(gate));
        });
        if (gate_receiver) {
            // The UI thread waits only for the first surface, not for the whole freeze.
            const auto wait_start = core::qpc_now();
            auto message = gate_receiver->receive(std::nullopt);
            trace_startup_stage(context.trace, "ui_initialization_gate_wait", ms_since(wait_start));
            if (message) {
                surface = *message;
            } else {
                BRIVANTA_TRY(auto ready, task.join());
                prepared = std::move(ready);
            }
        }
    }

    if (!surface && prepared) surface = prepared->first_surface;
    if (cancelled_on(surface)) {
        if (task.running()) {
            auto joined = task.join();
            if (!joined && !is_standby_cancelled(joined.error())) return joined.error();
        }
        return end_on_first_surface(surface);
    }

    if (standby != nullptr) {
        auto gates = standby->wait_foreground_complete();
        if (gates) gates = standby->ensure_active();
        if (!gates) {
            if (task.running()) {
                auto joined = task.join();
                if (!joined && !is_standby_cancelled(joined.error())) return joined.error();
                if (joined && joined->first_surface) BRIVANTA_TRY_VOID(joined->first_surface->close());
            }
            return gates.error();
        }
    }

    if (!prepared) {
        // The UI framework starts while the desktop is read back, not after.
        if (surface && context.window_host != nullptr) {
            context.window_host->prepare();
            prepared_ui.host = context.window_host;
        }
        BRIVANTA_TRY(auto ready, task.join());
        prepared = std::move(ready);
    }
    surface = prepared->first_surface;
    if (cancelled_on(surface)) return end_on_first_surface(surface);
    std::optional<std::vector<settings::QuickAction>> stored;
    if (!recipe && request.mode == CaptureRunMode::Normal && context.data_dir) {
        stored = settings::load_quick_actions(*context.data_dir);
    }
    const auto quick_action = effective_quick_action(request, recipe, stored);
    trace_startup_stage(context.trace, "prepared_total", ms_since(start_qpc));

    CaptureErrorText error_text;
    if (standby != nullptr) BRIVANTA_TRY_VOID(standby->ensure_active());
    core::Result<void> ran = core::ok();
    if (context.window_host != nullptr) {
        CaptureWindowInput input{session, std::move(*prepared), freeze.active_window, request.mode, quick_action, &error_text,
                                 start_qpc, context.trace};
        prepared.reset();
        ran = context.window_host->run(std::move(input));
    } else {
        ran = run_without_capture_window(*prepared, request.mode, standby);
    }
    if (context.exit != nullptr) {
        context.exit->window_session_entered = session->was_claimed();
        context.exit->surface_started = surface != nullptr;
    }
    if (surface) BRIVANTA_TRY_VOID(surface->close());
    if (surface && context.exit != nullptr) context.exit->surface_closed = true;
    if (!ran) return ran;
    if (error_text.text()) return core::Error::untranslated(core::ErrorKind::internal, *error_text.text());
    return core::ok();
}

}  // namespace brivanta::capture
