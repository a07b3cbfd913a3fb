#include "capture/first_surface_warm.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/time.hpp"
#include "grab/screen_layout.hpp"
#include "platform/window_system.hpp"

namespace brivanta::capture {

namespace {

constexpr std::string_view kPrewarmedProperty = "Brivanta.StartupSurface.Prewarmed";
constexpr std::string_view kWarmReadyQpcProperty = "Brivanta.StartupSurface.WarmReadyQpc";

std::mutex& slot_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::optional<WarmFirstSurface>& slot() {
    static std::optional<WarmFirstSurface> warm;
    return warm;
}

// The virtual desktop as the monitors span it.
Result<platform::PhysicalRect> virtual_desktop() {
    BRIVANTA_TRY(auto monitors, platform::window_system().monitors());
    std::vector<core::DesktopRect> rects;
    for (const auto& m : monitors) {
        rects.push_back({m.rect.x, m.rect.y, static_cast<std::uint32_t>(m.rect.width), static_cast<std::uint32_t>(m.rect.height)});
    }
    const auto bounds = grab::monitor_union_bounds(rects);
    if (!bounds || bounds->width < 1 || bounds->width > 16384 || bounds->height < 1 || bounds->height > 16384) {
        return core::Error::internal("快速首屏待命桌面范围无效");
    }
    return platform::PhysicalRect{bounds->x, bounds->y, static_cast<std::int32_t>(bounds->width), static_cast<std::int32_t>(bounds->height)};
}

// Rows of the canvas read back at a time by the proof: a band of a 3840-pixel-wide desktop is
// about 1 MB, where the whole canvas read at once would be two desktop-sized copies (the reply and
// the pixels) in a process that is meant to wait small.
constexpr std::int32_t kProofBandRows = 64;

// Paints the whole canvas black and reads it back: the server path the first frame takes is
// warmed and proved at physical-pixel scale before it is trusted. X cannot read an unmapped window,
// so the proof reads the canvas, which is the window's background; every pixel is checked, band
// by band.
Result<void> prove_canvas(platform::SurfaceCanvas& canvas) {
    const auto width = static_cast<std::int32_t>(canvas.width()), height = static_cast<std::int32_t>(canvas.height());
    const platform::PhysicalRect whole{0, 0, width, height};
    BRIVANTA_TRY_VOID(canvas.fill(std::span(&whole, 1), 0x000000));
    for (std::int32_t top = 0; top < height; top += kProofBandRows) {
        BRIVANTA_TRY(const auto pixels, canvas.read_back({0, top, width, std::min(kProofBandRows, height - top)}));
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            if (pixels[i] != 0 || pixels[i + 1] != 0 || pixels[i + 2] != 0) return core::Error::internal("合成读回全部 BGR 并非原窗口纯黑内容");
        }
    }
    return core::ok();
}

Result<WarmWindow> prepare_warm_window(WarmSurfaceShared& shared) {
    BRIVANTA_TRY(auto bounds, virtual_desktop());
    BRIVANTA_TRY(auto window, platform::SurfaceWindow::create(bounds, kFirstSurfaceTitle));
    WarmWindow warm;
    warm.token = static_cast<std::uint64_t>(core::qpc_now());
    BRIVANTA_TRY_VOID(platform::window_system().set_window_property(window->id(), kFirstSurfaceTokenProperty, warm.token));
    if (shared.stop_requested.load()) return core::Error::internal("快速首屏预热已停止");
    auto proof = prove_canvas(window->canvas());
    warm.readback_proven = proof.has_value();
    if (!proof) warm.fallback_error = proof.error().message().zh;
    warm.compositor_prewarmed = proof.has_value();
    BRIVANTA_TRY_VOID(platform::window_system().set_window_property(window->id(), kPrewarmedProperty, 1));
    BRIVANTA_TRY_VOID(window->round_trip());
    BRIVANTA_TRY_VOID(platform::window_system().set_window_property(window->id(), kWarmReadyQpcProperty,
                                                                     static_cast<std::uint64_t>(core::qpc_now())));
    warm.window = std::move(window);
    return warm;
}

Result<void> warm_thread_body(std::shared_ptr<WarmSurfaceShared> shared, core::Channel<std::shared_ptr<FirstSurfaceStart>>::Receiver setup,
                              core::Channel<Result<void>>::Sender prewarm_ready) {
    auto warm = prepare_warm_window(*shared);
    if (!warm) {
        (void)prewarm_ready.send(warm.error());
        return core::ok();
    }
    shared->token.store(warm->token);
    shared->window.store(warm->window->id());
    if (!prewarm_ready.send(core::ok())) return core::ok();  // the standby side gave up waiting
    // Asleep until the request's parameters come or the slot drops the instance (its sender
    // closes the channel): a waiting standby wakes for nothing else.
    auto start = setup.receive(std::nullopt);
    if (!start || shared->stop_requested.load()) return core::ok();
    shared->window.store(0);
    run_first_surface_thread(std::move(**start), std::move(*warm));
    return core::ok();
}

}  // namespace

WarmFirstSurface::~WarmFirstSurface() {
    if (shared) shared->stop_requested.store(true);
    setup.reset();
    if (thread) thread->join();
    if (shared) {
        shared->window.store(0);
        shared->retired.store(true);
    }
}

bool check_warm_first_surface(const WarmSurfaceShared& shared) {
    if (shared.stop_requested.load() || shared.retired.load() || shared.token.load() == 0) return false;
    const auto window = shared.window.load();
    if (window == 0) return false;
    const auto token = platform::window_system().get_window_property(window, kFirstSurfaceTokenProperty);
    return token && *token == shared.token.load();
}

std::optional<WarmFirstSurface> take_warm_first_surface() {
    std::lock_guard lock(slot_mutex());
    std::optional<WarmFirstSurface> taken;
    taken.swap(slot());
    return taken;
}

std::expected<core::NamedThread, std::shared_ptr<FirstSurfaceStart>> release_warm_first_surface(WarmFirstSurface warm,
                                                                                        std::shared_ptr<FirstSurfaceStart> start) {
    if (!warm.setup || !warm.thread || !check_warm_first_surface(*warm.shared)) return std::unexpected(std::move(start));
    // A refused send (the warm thread already ended) leaves our reference to the parameters.
    if (!warm.setup->send(start)) return std::unexpected(std::move(start));
    core::NamedThread thread = std::move(*warm.thread);
    warm.thread.reset();
    warm.setup.reset();
    warm.shared.reset();
    return thread;
}

Result<bool> start_first_surface(const FirstSurfaceSwitches& switches) {
    shutdown_first_surface();
    if (switches.disabled) return false;
    auto shared = std::make_shared<WarmSurfaceShared>();
    auto [setup_sender, setup_receiver] = core::Channel<std::shared_ptr<FirstSurfaceStart>>::make(1);
    auto [ready_sender, ready_receiver] = core::Channel<Result<void>>::make(1);
    WarmFirstSurface warm;
    warm.shared = shared;
    warm.setup = std::move(setup_sender);
    try {
        warm.thread.emplace("brivanta-first-surface",
                            [shared, setup = std::make_shared<core::Channel<std::shared_ptr<FirstSurfaceStart>>::Receiver>(std::move(setup_receiver)),
                             ready = ready_sender](core::CancelToken) { return warm_thread_body(shared, std::move(*setup), ready); });
    } catch (const std::system_error& error) {
        return core::Error::io({fmt::format("快速首屏预热线程启动失败：{}", error.what()),
                                fmt::format("The warm first-surface thread could not start: {}", error.what())});
    }
    {
        // Only the thread keeps a sender now, so its end is seen as a closed channel.
        auto drop = std::move(ready_sender);
    }
    auto reported = ready_receiver.receive(std::chrono::milliseconds(3000));
    if (!reported) return core::Error::internal("快速首屏预热未能及时完成");
    if (!*reported) return std::move(*reported).error();
    if (!check_warm_first_surface(*shared)) return core::Error::internal("快速首屏预热原实例已失效");
    std::lock_guard lock(slot_mutex());
    slot() = std::move(warm);
    return true;
}

void shutdown_first_surface() {
    auto taken = take_warm_first_surface();
    taken.reset();
}

}  // namespace brivanta::capture
