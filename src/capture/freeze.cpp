/*
 * Turns the desktop into a frozen image with its layout, pointer copy, window targets and starting
 * selection, packed into one PreparedCapture. freeze_desktop_for_capture sets the order: pointer,
 * pixels, targets, selection, first surface, then the CPU copy if it was put off. Pixels come from
 * the first source that works: server bitmaps, a CPU freeze, or the live frames of
 * freeze_desktop_live. The helpers settle single questions for that flow, such as which surface
 * failure ends the capture. Rectangles stay in virtual-desktop coordinates until surface_rect
 * moves them to the surface's origin.
 */
#include "capture/freeze.hpp"

#include <algorithm>
#include <cstdio>

#include "capture/session_lock.hpp"
#include "capture/session_routines.hpp"
#include "capture/startup_records.hpp"
#include "core/time.hpp"
#include "grab/device_bitmaps.hpp"
#include "grab/gdi_freeze.hpp"
#include "grab/startup_trace.hpp"

namespace brivanta::capture {

namespace {

// The limit is inclusive and holds for each side: four 3840-pixel screens in a row (15360) pass,
// five (19200) do not.
constexpr std::uint32_t kLargestDesktopSide = 16384;

double ms_since(std::int64_t start) { return core::qpc_elapsed_ms(start, core::qpc_now()); }

}  // namespace

// Grabs the frames of the whole desktop first and copies them to CPU memory afterwards, one screen
// at a time. A cancel noticed in either phase comes back as standby_cancelled(), which the callers
// can tell from a real failure.
core::Result<grab::FrozenScreens> freeze_desktop_live(const grab::CancelCheck& cancel, bool trace) {
    const auto start = core::qpc_now();
    auto frames = grab::capture_desktop_frames(cancel);
    if (!frames) {
        if (frames.error().kind() == core::ErrorKind::cancelled) return standby_cancelled();
        return frames.error();
    }
    trace_startup_stage(trace, "desktop_freeze", ms_since(start));
    // Tested before the readback, so no pixels are copied for a desktop that would be refused
    // anyway.
    if (frames->bounds.width > kLargestDesktopSide || frames->bounds.height > kLargestDesktopSide) {
        return core::Error::unavailable(
            {"虚拟桌面单边超过 16384 像素，一个截图窗口无法覆盖；请调整显示器布局",
             "The virtual desktop is wider or taller than 16384 pixels, which one capture window cannot cover; "
             "adjust the display layout"});
    }
    const auto readback_start = core::qpc_now();
    std::vector<grab::FrozenDesktop> screens;
    for (const auto& frame : frames->frames) {
        auto pixels = grab::read_frame_region(frame, {0, 0, frame.rect.width, frame.rect.height}, cancel);
        if (!pixels) {
            if (pixels.error().kind() == core::ErrorKind::cancelled) return standby_cancelled();
            return pixels.error();
        }
        // Four bytes per pixel with no row padding: a 1920x1080 screen must give exactly 8294400
        // bytes.
        if (pixels->pixels.size() != static_cast<std::size_t>(frame.rect.area()) * 4) {
            return core::Error::internal("预览尺寸无效");
        }
        BRIVANTA_TRY(auto screen, grab::FrozenDesktop::create(frame.rect, std::move(pixels->pixels)));
        screens.push_back(std::move(screen));
    }
    const double readback_ms = ms_since(readback_start);
    trace_startup_stage(trace, "preview_readback", readback_ms);
    if (trace) grab::emit_startup_trace_text(R"({"phase":"startup_backend","backend":"dxgi"})");
    // The top-left corner of the cursor's screen is passed on below, not the position of the
    // pointer itself.
    const auto& cursor_rect = frames->frames.at(frames->cursor_screen).rect;
    return grab::build_frozen_screens(std::move(screens), cursor_rect.x, cursor_rect.y, readback_ms);
}

std::vector<platform::TopLevelWindow> list_window_targets(platform::WindowSystem* windows) {
    std::vector<platform::TopLevelWindow> targets;
    if (windows == nullptr) return targets;
    auto listed = windows->top_level_windows();
    if (!listed) return targets;  // a failed listing leaves the hover without candidates
    for (auto& window : *listed) {
        // Both sides must be positive because the launch code later casts them to unsigned: a
        // width of -1 would turn into 4294967295.
        if (window.visible && window.rect.width > 0 && window.rect.height > 0) targets.push_back(std::move(window));
    }
    return targets;
}

// Clips a desktop rectangle to the desktop and shifts it to the desktop's corner. With a desktop
// at x -1920 and 3840 wide, a window at x -2000 and 200 wide is cut to -1920..-1800 and comes out
// as x 0, width 120.
std::optional<image::PixelRect> surface_rect(const core::DesktopRect& desktop, const core::DesktopRect& rect) {
    // 64-bit edges: a window far outside the desktop must not wrap.
    const std::int64_t left = std::max<std::int64_t>(rect.x, desktop.x);
    const std::int64_t top = std::max<std::int64_t>(rect.y, desktop.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{rect.x} + rect.width, std::int64_t{desktop.x} + desktop.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{rect.y} + rect.height, std::int64_t{desktop.y} + desktop.height);
    // Rectangles that only touch at an edge count as outside. Past this test the differences are
    // positive or zero, so the unsigned casts keep their values.
    if (right <= left || bottom <= top) return std::nullopt;
    return image::PixelRect{static_cast<std::uint32_t>(left - desktop.x), static_cast<std::uint32_t>(top - desktop.y),
                            static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

// The counts are compared before screen_layout_differs is called, so it only gets lists of equal
// length.
bool same_frozen_layout(const FrozenLayout& shown, const FrozenLayout& read_back) {
    return shown.desktop == read_back.desktop && shown.current_screen == read_back.current_screen &&
           shown.screens.size() == read_back.screens.size() && !screen_layout_differs(read_back.screens, shown.screens);
}

// A returned error ends the capture; nullopt lets it go on without a first surface. Cancellation
// passes through even when not strict, since the user has given up the session.
std::optional<core::Error> triage_first_surface_failure(std::optional<core::Error> failure, bool strict) {
    if (!failure) return std::nullopt;
    if (strict || is_standby_cancelled(*failure)) return failure;
    // Every error that reaches here came from the first surface's launch: said, then dropped.
    const std::string line = "快速选区首屏不可用，截图窗口将使用同一冻结图像打开：" + failure->message().zh + "\n";
    std::fputs(line.c_str(), stderr);
    return std::nullopt;
}

bool surface_mode_for(CaptureRunMode mode, const std::optional<std::string>& startup_surface) {
    const bool surface_run = mode == CaptureRunMode::Normal || mode == CaptureRunMode::StartupProbe ||
                             mode == CaptureRunMode::StartupSurfaceSmoke;
    // Only the exact text "0" turns the surface off: an unset value differs from it and leaves the
    // surface on.
    return surface_run && startup_surface != "0";
}

// The first matching rule wins, from widest to narrowest: whole desktop, cursor screen, active
// window. all_screens together with a recipe source of 2 therefore still selects the whole
// desktop. The result is in desktop coordinates and is not clipped here.
std::optional<core::DesktopRect> initial_selection_for_request(const FreezeRequest& request,
                                                               const core::DesktopRect& bounds,
                                                               std::span<const core::DesktopRect> screens,
                                                               std::size_t current_screen) {
    // Without a recipe the source is 0, which matches no rule below, so the request's own flags
    // decide.
    const std::uint8_t source = request.recipe ? request.recipe->source : 0;
    if (request.all_screens || source == 3) return bounds;
    if (request.fullscreen || source == 2) {
        // A screen index out of range gives no selection; it does not fall through to the active
        // window.
        if (current_screen < screens.size()) return screens[current_screen];
        return std::nullopt;
    }
    if (source == 4 && request.active_window.valid) return request.active_window.rect;
    return std::nullopt;
}

core::Result<PreparedCapture> freeze_desktop_for_capture(const FreezeRequest& request, const FreezeServices& services,
                                                         std::optional<SurfaceGate::Sender> gate) {
    const bool with_surface = request.surface_mode && static_cast<bool>(services.launch_first_surface);
    // The session is given up when the user cancelled on the first surface; the live path asks.
    const auto session = request.session;
    // The session is only locked for the length of each check, so this callback does not keep it
    // alive. A session that is already gone counts as cancelled.
    const grab::CancelCheck cancel = [session] {
        const auto held = session.lock();
        return !held || !held->still_held();
    };

    // The pointer is copied on its own thread beside the freeze (the standby's parked worker when
    // there is one) and joined before the freeze, so the copy is the pointer of the frozen instant.
    auto cursor_start = core::qpc_now();
    std::optional<grab::CursorRequest> cursor_request;
    if (request.mode != CaptureRunMode::StartupSurfaceSmoke) {
        if (services.standby != nullptr) {
            // A standby that is no longer active ends the freeze here, before its worker is taken.
            // If it has no worker to give, the snapshot is requested the ordinary way below.
            BRIVANTA_TRY_VOID(services.standby->ensure_active());
            if (auto* worker = services.standby->take_cursor_worker()) {
                cursor_request = grab::request_cursor_from_worker(*worker, request.switches);
            }
        }
        if (!cursor_request) cursor_request = grab::request_cursor_snapshot(request.switches);
    }
    trace_startup_stage(request.trace, "cursor_snapshot_begin", ms_since(cursor_start));
    std::optional<grab::CursorSnapshot> cursor;
    if (cursor_request) {
        cursor_start = core::qpc_now();
        cursor = grab::join_cursor_request(std::move(*cursor_request));
        trace_startup_stage(request.trace, "cursor_snapshot_join_before_native", ms_since(cursor_start));
    }

    PreparedCapture prepared;
    prepared.cursor = std::move(cursor);
    const auto freeze_start = core::qpc_now();
    std::optional<grab::FrozenScreens> frozen;
    // With a first surface the desktop is first copied into server bitmaps: the surface shows
    // them at once, and the CPU copy the capture window needs is read back after it is on screen.
    std::optional<grab::DeferredDdbFreeze> deferred;
    if (!request.dxgi_backend && with_surface) {
        auto ddb = grab::freeze_desktop_through_ddbs(request.switches);
        // The bitmaps are of use only with a native cache, because the launch below takes both its
        // regions and its startup bitmap from it. Without one the CPU freeze is tried next.
        if (ddb && ddb->native_cache) {
            deferred.emplace(std::move(*ddb));
            prepared.backend = "gdi";
            trace_startup_stage(request.trace, "gdi_freeze", ms_since(freeze_start));
        } else if (request.trace) {
            const std::string why = ddb ? "无原生缓存" : ddb.error().message().zh;
            std::fprintf(stderr, "设备位图冻结不可用，改用 CPU 冻结：%s\n", why.c_str());
        }
    }
    if (!request.dxgi_backend && !deferred) {
        auto gdi = grab::freeze_desktop_bgra(request.switches);
        if (gdi) {
            frozen = std::move(*gdi);
            prepared.backend = "gdi";
            trace_startup_stage(request.trace, "gdi_freeze", ms_since(freeze_start));
            if (request.trace) grab::emit_startup_trace_text(R"({"phase":"startup_backend","backend":"gdi"})");
        } else if (!grab::allows_capture_fallback(gdi.error())) {
            return gdi.error();
        } else if (request.trace) {
            std::fprintf(stderr, "静态采集失败，回退 DXGI：%s\n", gdi.error().message().zh.c_str());
        }
    }
    if (!frozen && !deferred) {
        BRIVANTA_TRY(auto live, freeze_desktop_live(cancel, request.trace));
        frozen = std::move(live);
        prepared.backend = "dxgi";
    }
    if (deferred && request.trace) grab::emit_startup_trace_text(R"({"phase":"startup_backend","backend":"gdi"})");

    const auto targets_start = core::qpc_now();
    if (request.mode != CaptureRunMode::StartupSurfaceSmoke) prepared.window_targets = list_window_targets(services.windows);
    trace_startup_stage(request.trace, "window_targets", ms_since(targets_start));
    std::vector<core::DesktopRect> screens;
    core::DesktopRect desktop;
    // Exactly one of deferred and frozen is set by now. The layout is copied out of it, since both
    // are moved from further down.
    if (deferred) {
        desktop = deferred->bounds;
        screens = deferred->monitors;
        prepared.current_screen = deferred->cursor_screen;
    } else {
        desktop = frozen->bounds;
        for (const auto& screen : frozen->screens) screens.push_back(screen.bounds());
        prepared.current_screen = frozen->cursor_screen;
    }
    prepared.initial_selection = initial_selection_for_request(request, desktop, screens, prepared.current_screen);

    if (with_surface) {
        FirstSurfaceLaunch launch;
        if (deferred) {
            launch.desktop = desktop;
            launch.screens = deferred->native_cache->regions();
            launch.startup_bitmap = deferred->native_cache;
            launch.current_screen = prepared.current_screen;
        } else {
            launch = launch_from_frozen_screens(*frozen);
        }
        // A selection lying wholly outside the desktop reaches the surface as none, while prepared
        // keeps the unclipped rectangle.
        if (prepared.initial_selection) launch.initial_selection = surface_rect(desktop, *prepared.initial_selection);
        for (const auto& window : prepared.window_targets) {
            const core::DesktopRect rect{window.rect.x, window.rect.y, static_cast<std::uint32_t>(window.rect.width),
                                         static_cast<std::uint32_t>(window.rect.height)};
            if (auto inside = surface_rect(desktop, rect)) launch.windows.push_back(*inside);
        }
        // The callback may run after the session has ended: it then returns false and releases
        // nothing.
        launch.close_startup_signal = [session = request.session] {
            const auto held = session.lock();
            return held && held->release_early();
        };
        launch.request_started_qpc = request.start_qpc;
        auto surface = services.launch_first_surface(std::move(launch));
        if (surface) {
            prepared.first_surface = *surface;
            // The gate hears of the surface before the slow readback below starts. The result of
            // the send is ignored, so the freeze goes on whether or not it was taken.
            if (gate) (void)gate->send(prepared.first_surface);
            // Only the smoke run is strict about a failed launch. In the other modes first_surface
            // stays unset and the capture continues with the same frozen image.
            if (services.standby != nullptr) services.standby->flush_wake_timing();
        } else if (auto fatal = triage_first_surface_failure(surface.error(),
                                                              request.mode == CaptureRunMode::StartupSurfaceSmoke)) {
            return *fatal;
        }
    }
    if (deferred) {
        // This move spends deferred; the comparison below relies on the desktop and screens copied
        // from it earlier.
        BRIVANTA_TRY(auto read_back, grab::read_back_deferred_freeze(std::move(*deferred)));
        // The capture window shows and outputs this copy while the first surface showed the other:
        // they must be the same desktop, screen for screen.
        FrozenLayout read_layout{read_back.bounds, {}, read_back.cursor_screen};
        for (const auto& screen : read_back.screens) read_layout.screens.push_back(screen.bounds());
        if (!same_frozen_layout({desktop, screens, prepared.current_screen}, read_layout)) {
            return core::Error::internal("原生首屏与同源 CPU 冻结图的物理布局不符");
        }
        // Replaces the readback's own figure with the time since the freeze began, which here also
        // covers listing the windows and launching the surface.
        read_back.elapsed_ms = ms_since(freeze_start);
        frozen = std::move(read_back);
    }
    // Must be read before the next line moves the frozen screens away. From then on they are
    // shared as const, so holders cannot change the image through this pointer.
    prepared.freeze_ms = frozen->elapsed_ms;
    prepared.frozen = std::make_shared<const grab::FrozenScreens>(std::move(*frozen));
    return prepared;
}

}  // namespace brivanta::capture
