#include "capture/first_surface.hpp"

#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "capture/first_surface_shared.hpp"
#include "capture/first_surface_warm.hpp"
#include "core/time.hpp"
#include "grab/fast_capture.hpp"
#include "grab/startup_bitmap.hpp"
#include "platform/window_system.hpp"

namespace brivanta::capture {

namespace {

using Stage = FirstSurfaceStage;

// The detail of an error that carries a first-surface failure: a marker in the high bits, then
// the kind and the stage, so the failure is recognised without reading its text.
constexpr int kFailureMarker = 0x4E530000;
constexpr auto kReadyWait = std::chrono::seconds(3);

core::Error launch_error(const char* text) { return core::Error::internal(text); }

bool desktop_in_range(const core::DesktopRect& d) {
    return d.width >= 1 && d.width <= 16384 && d.height >= 1 && d.height <= 16384 &&
           std::int64_t{d.x} + d.width <= INT32_MAX && std::int64_t{d.y} + d.height <= INT32_MAX;
}

Result<void> validate_native(const FirstSurfaceLaunch& launch) {
    if (!launch.startup_bitmap) return launch_error("快速首屏原生元数据缺少冻结位图");
    const auto& d = launch.desktop;
    if (!desktop_in_range(d) || launch.current_screen >= launch.screens.size()) {
        return launch_error("快速首屏原生桌面范围或当前屏幕无效");
    }
    const auto& bitmap = *launch.startup_bitmap;
    const bool screens_fit = std::all_of(launch.screens.begin(), launch.screens.end(),
                                         [&](const image::PixelRect& s) { return core::fits_within(s, d.width, d.height); });
    const bool same = bitmap.bounds() == d && bitmap.regions() == launch.screens &&
                      (bitmap.kind() == "dib" || bitmap.kind() == "ddb") && bitmap.bitmap().width() == d.width &&
                      bitmap.bitmap().height() == d.height;
    if (!screens_fit || !same) return launch_error("快速首屏原生位图、捕获屏幕区域或 BGRA 等价长度不符");
    return core::ok();
}

Result<void> validate_planes(const FirstSurfaceLaunch& launch) {
    const auto& d = launch.desktop;
    if (!desktop_in_range(d) || launch.screens.empty()) return launch_error("快速首屏桌面范围无效");
    if (launch.plane_images.size() != launch.screens.size()) return launch_error("快速首屏图像范围无效");
    for (std::size_t i = 0; i < launch.screens.size(); ++i) {
        const auto& s = launch.screens[i];
        const auto& image = launch.plane_images[i];
        if (!core::fits_within(s, d.width, d.height) || !image) return launch_error("快速首屏图像范围无效");
        if (image->width != s.width || image->height != s.height || !image->has_consistent_size()) {
            return launch_error("快速首屏像素与物理尺寸不匹配");
        }
    }
    if (launch.startup_bitmap) {
        const auto& b = *launch.startup_bitmap;
        if (!(b.bounds() == d) || b.bitmap().width() != d.width || b.bitmap().height() != d.height) {
            return launch_error("快速首屏原生位图与本次冻结桌面不符");
        }
    }
    return core::ok();
}

Result<void> validate_launch(const FirstSurfaceLaunch& launch) {
    if (launch.switches.disabled) return launch_error("快速首屏已禁用");
    if (launch.plane_images.empty()) {
        BRIVANTA_TRY_VOID(validate_native(launch));
    } else {
        BRIVANTA_TRY_VOID(validate_planes(launch));
    }
    if (launch.initial_selection && !core::fits_within(*launch.initial_selection, launch.desktop.width, launch.desktop.height)) {
        return launch_error("快速首屏选区无效");
    }
    return core::ok();
}

Result<WheelSettingsResult> resolve_wheel(FirstSurfaceLaunch& launch) {
    if (launch.wheel_request) return collect_wheel_settings(*launch.wheel_request);
    return read_wheel_settings_now(launch.switches.timing);
}

EarlySelection initial_early_selection(const FirstSurfaceLaunch& launch) {
    EarlySelection early;
    if (!launch.screens.empty()) {
        early.screen_index = std::min(launch.current_screen, launch.screens.size() - 1);
        const auto& s = launch.screens[early.screen_index];
        early.pointer = {static_cast<std::int32_t>(s.x + s.width / 2), static_cast<std::int32_t>(s.y + s.height / 2)};
    }
    early.selection = launch.initial_selection;
    return early;
}

void request_close(FirstSurfaceHandle::Private& handle) {
    handle.shared->close_requested.store(true);
    wake_first_surface_thread(*handle.shared);
    (void)join_first_surface_thread(handle);
}

}  // namespace

const char* first_surface_stage_name(FirstSurfaceStage stage) {
    switch (stage) {
    case Stage::Queued: return "Queued";
    case Stage::Creating: return "Creating";
    case Stage::Preparing: return "Preparing";
    case Stage::Painting: return "Painting";
    case Stage::Enabling: return "Enabling";
    case Stage::Uncloaking: return "Uncloaking";
    case Stage::Foreground: return "Foreground";
    case Stage::DwmReady: return "DwmReady";
    case Stage::Ready: return "Ready";
    }
    return "Queued";
}

const char* native_failure_kind_name(NativeFailureKind kind) {
    switch (kind) {
    case NativeFailureKind::ActivationFailed: return "ActivationFailed";
    case NativeFailureKind::ReadyTimeout: return "ReadyTimeout";
    case NativeFailureKind::Other: return "Other";
    }
    return "Other";
}

std::string NativeSurfaceFailure::display() const {
    return fmt::format("{} [native={}, stage={}]", message, native_failure_kind_name(kind), first_surface_stage_name(stage));
}

core::Error NativeSurfaceFailure::to_error() const {
    const int detail = kFailureMarker | (static_cast<int>(kind) << 8) | static_cast<int>(stage);
    return core::Error::internal(display()).with_detail(detail);
}

std::optional<NativeSurfaceFailure> as_native_surface_failure(const core::Error& error) {
    const int detail = error.detail();
    if ((detail & 0x7FFF0000) != kFailureMarker) return std::nullopt;
    const auto kind = static_cast<std::uint8_t>((detail >> 8) & 0xFF);
    const auto stage = static_cast<std::uint32_t>(detail & 0xFF);
    if (kind > 2 || stage > 8) return std::nullopt;
    std::string message = error.message().zh;
    if (const auto suffix = message.rfind(" [native="); suffix != std::string::npos) message.resize(suffix);
    return NativeSurfaceFailure{std::move(message), static_cast<Stage>(stage), static_cast<NativeFailureKind>(kind)};
}

FirstSurfaceStage FirstSurfaceShared::current_stage() const {
    const std::uint32_t value = stage.load();
    return value >= 1 && value <= 8 ? static_cast<Stage>(value) : Stage::Queued;
}

void wake_first_surface_thread(const FirstSurfaceShared& shared) {
    const platform::NativeWindow window = shared.window.load();
    if (window == 0) return;
    (void)platform::window_system().post_window_message(window, message::kWake, 0, 0);
}

Result<void> join_first_surface_thread(FirstSurfaceHandle::Private& handle) {
    std::optional<core::NamedThread> thread;
    {
        std::lock_guard lock(handle.join_mutex);
        thread.swap(handle.thread);
    }
    if (!thread) return core::ok();
    thread->join();
    if (handle.shared->panicked.load()) return core::Error::internal("快速首屏线程回收失败");
    return core::ok();
}

FirstSurfaceHandle::FirstSurfaceHandle(std::unique_ptr<Private> state) : state_(std::move(state)) {}

FirstSurfaceHandle::~FirstSurfaceHandle() {
    if (state_) request_close(*state_);
}

FirstSurfaceStage FirstSurfaceHandle::stage() const { return state_->shared->current_stage(); }
platform::NativeWindow FirstSurfaceHandle::window() const { return state_->shared->window.load(); }
bool FirstSurfaceHandle::closed() const { return state_->shared->closed.load(); }

EarlySelection FirstSurfaceHandle::snapshot() const {
    std::lock_guard lock(state_->shared->selection_mutex);
    return state_->shared->selection;
}

bool FirstSurfaceHandle::wait_closed(std::optional<std::chrono::milliseconds> limit) const {
    // The thread's end is a flag, not an event: a short poll costs nothing beside a human's input.
    const auto deadline = limit ? std::optional(std::chrono::steady_clock::now() + *limit) : std::nullopt;
    while (!closed()) {
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

FirstSurfaceLaunch launch_from_frozen_screens(const grab::FrozenScreens& frozen) {
    FirstSurfaceLaunch launch;
    launch.desktop = frozen.bounds;
    for (std::size_t i = 0; i < frozen.screens.size(); ++i) {
        const auto rect = grab::screen_rect_in_desktop(frozen, i);
        launch.screens.push_back({static_cast<std::uint32_t>(std::max(rect.x, 0)), static_cast<std::uint32_t>(std::max(rect.y, 0)),
                                  rect.width, rect.height});
        launch.plane_images.push_back(frozen.screens[i].shared_image());
    }
    launch.current_screen = frozen.cursor_screen;
    return launch;
}

Result<std::shared_ptr<FirstSurfaceHandle>> first_surface_worker(FirstSurfaceLaunch launch) {
    const std::int64_t enter_qpc = core::qpc_now();
    BRIVANTA_TRY_VOID(validate_launch(launch));

    auto shared = std::make_shared<FirstSurfaceShared>();
    shared->selection = initial_early_selection(launch);
    auto& dispatch = shared->dispatch;
    dispatch.enabled = launch.switches.trace_records;
    dispatch.before_surface_start_ms = core::qpc_elapsed_ms(launch.request_started_qpc, enter_qpc);
    if (dispatch.enabled) dispatch.start_enter_qpc.store(enter_qpc);
    dispatch.stamp(dispatch.planes_validated_qpc);
    shared->close_startup_signal = std::move(launch.close_startup_signal);
    shared->record_failure = launch.record_failure;

    auto [command_sender, command_receiver] = core::Channel<FirstSurfaceCommand>::make(8);
    auto [ready_sender, ready_receiver] = core::Channel<Result<void>>::make(1);
    BRIVANTA_TRY(auto wheel, resolve_wheel(launch));

    auto start = std::make_shared<FirstSurfaceStart>(FirstSurfaceStart{std::move(wheel),
                            std::move(command_receiver),
                            std::move(ready_sender),
                            std::move(launch.screens),
                            std::move(launch.plane_images),
                            std::move(launch.windows),
                            launch.initial_selection,
                            launch.current_screen,
                            launch.request_started_qpc,
                            shared,
                            launch.desktop,
                            std::move(launch.startup_bitmap),
                            launch.switches});

    auto state = std::make_unique<FirstSurfaceHandle::Private>();
    state->commands = std::move(command_sender);
    state->shared = shared;
    dispatch.stamp(dispatch.slot_begin_qpc);
    auto warm = take_warm_first_surface();
    dispatch.stamp(dispatch.slot_taken_qpc);
    if (warm) {
        dispatch.stamp(dispatch.warm_validated_qpc);
        dispatch.stamp(dispatch.setup_send_begin_qpc);
        auto thread = release_warm_first_surface(std::move(*warm), start);
        dispatch.stamp(dispatch.setup_sent_qpc);
        if (thread) state->thread.emplace(std::move(*thread));  // else the instance is dropped: start cold
    }
    if (!state->thread) {
        try {
            state->thread.emplace("brivanta-first-surface", [start](core::CancelToken) {
                run_first_surface_thread(std::move(*start), std::nullopt);
                return core::ok();
            });
        } catch (const std::system_error& error) {
            return core::Error::io({fmt::format("快速首屏线程启动失败：{}", error.what()),
                                    fmt::format("The first-surface thread could not start: {}", error.what())});
        }
    }
    auto handle = std::make_shared<FirstSurfaceHandle>(std::move(state));
    auto ready = ready_receiver.receive(std::chrono::duration_cast<std::chrono::milliseconds>(kReadyWait));
    if (ready && *ready) return handle;
    if (ready) return std::move(*ready).error();  // the thread's failure, recorded by the thread
    if (ready.error().kind() == core::ErrorKind::timeout) {
        NativeSurfaceFailure failure{"快速首屏未能及时创建；仍按创建线程规则回收，回收耗时不受 Ready 等待限制", shared->current_stage(),
                                     NativeFailureKind::ReadyTimeout};
        if (shared->record_failure) shared->record_failure("native_surface_timeout", failure.display());
        return failure.to_error();
    }
    {
        std::lock_guard lock(shared->failure_mutex);
        if (shared->failure) return shared->failure->to_error();
    }
    NativeSurfaceFailure failure{"快速首屏 ready 通道已关闭", shared->current_stage(), NativeFailureKind::Other};
    if (shared->record_failure) shared->record_failure("native_surface_channel_closed", failure.display());
    return failure.to_error();
}

Result<EarlySelection> request_first_surface_handover(FirstSurfaceHandle& handle, platform::NativeWindow target_window) {
    auto& state = handle.internals();
    auto& shared = *state.shared;
    {
        std::lock_guard lock(shared.failure_mutex);
        if (shared.failure) return shared.failure->to_error();
    }
    {
        std::lock_guard lock(shared.selection_mutex);
        if (shared.selection.cancelled) return shared.selection;
    }
    if (shared.closed.load()) return core::Error::internal("快速首屏已关闭");
    auto [reply_sender, reply_receiver] = core::Channel<Result<EarlySelection>>::make(1);
    if (!state.commands || !state.commands->send(HandoverRequest{target_window, std::move(reply_sender)})) {
        return core::Error::internal("快速首屏交接队列不可用");
    }
    wake_first_surface_thread(shared);
    auto reply = reply_receiver.receive(std::chrono::duration_cast<std::chrono::milliseconds>(kReadyWait));
    if (!reply) return core::Error::timeout({"快速首屏交接超时", "The first surface's hand-over timed out"});
    return std::move(*reply);
}

Result<SurfaceHandover> check_first_surface_handover(FirstSurfaceHandle& handle, float scale) {
    if (!std::isfinite(scale) || !(scale > 0.0f)) return core::Error::internal("快速首屏交接缩放无效");
    auto& state = handle.internals();
    auto& shared = *state.shared;
    if (!shared.handover_ready.load()) return core::Error::internal("快速首屏尚未完成稳定交接");
    shared.handover_accepted.store(true);
    shared.close_requested.store(true);
    wake_first_surface_thread(shared);
    BRIVANTA_TRY_VOID(join_first_surface_thread(state));
    SurfaceHandover handover;
    {
        std::lock_guard lock(shared.selection_mutex);
        if (shared.selection.cancelled) return handover;
        handover.nudge_keys = shared.selection.nudge_keys;
    }
    {
        std::lock_guard lock(shared.failure_mutex);
        if (shared.failure) return shared.failure->to_error();
    }
    std::vector<NativeInputEvent> taken;
    {
        std::lock_guard lock(shared.replay_mutex);
        taken.swap(shared.replay_queue);
    }
    auto& items = handover.items;
    for (const auto& event : taken) {
        if (auto input = convert_native_input(event, scale)) items.push_back({ReplayItem::Kind::Input, std::move(*input), 6, {}});
    }
    std::lock_guard lock(shared.phase_mutex);
    if (shared.handover_phase != 6) {
        items.push_back({ReplayItem::Kind::HandoverPhase, {}, shared.handover_phase, shared.phase_payload});
        shared.handover_phase = 6;
    }
    return handover;
}

void close_first_surface(FirstSurfaceHandle& handle) {
    auto& state = handle.internals();
    state.shared->handover_accepted.store(false);
    request_close(state);
    {
        std::lock_guard lock(state.shared->replay_mutex);
        state.shared->replay_queue.clear();
    }
    std::lock_guard lock(state.shared->phase_mutex);
    state.shared->handover_phase = 6;
}

}  // namespace brivanta::capture
