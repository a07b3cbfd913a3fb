/*
 * Runs one startup self-test, chosen by a case name from the environment: a read-back check, a
 * natively started first surface, or a capture run supplied by the caller. The native case gives
 * each monitor a pattern computed from desktop position, shows it, and compares the window's
 * pixels with the same formula. It then closes the surface and checks that the window, its thread
 * and the capture mutex are gone. The capture run ends with a similar check on its exit record.
 * Failures return as errors, while the native case reports success as startup trace lines.
 */
#include "selftest/startup_surface_case.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "capture/session_lock.hpp"
#include "core/time.hpp"
#include "grab/capture_switches.hpp"
#include "grab/screen_layout.hpp"
#include "grab/startup_trace.hpp"
#include "platform/named_mutex.hpp"
#include "platform/surface_window.hpp"
#include "platform/window_system.hpp"
#include "selftest/ddb_self_check.hpp"

namespace brivanta::selftest {

namespace {

core::Error case_error(const char* text) { return core::Error::internal(text); }

// The display's monitors as one desktop rectangle, with each monitor relative to it.
Result<std::pair<core::DesktopRect, std::vector<image::PixelRect>>> display_desktop() {
    BRIVANTA_TRY(auto monitors, platform::window_system().monitors());
    std::vector<core::DesktopRect> rects;
    for (const auto& m : monitors) {
        rects.push_back({m.rect.x, m.rect.y, static_cast<std::uint32_t>(m.rect.width), static_cast<std::uint32_t>(m.rect.height)});
    }
    const auto desktop = grab::monitor_union_bounds(rects);
    // Without monitors there is no common rectangle, and so nothing to test.
    if (!desktop) return case_error("快速首屏专项没有显示器");
    std::vector<image::PixelRect> screens;
    for (const auto& r : rects) {
        // Monitor positions can be negative, while the result is unsigned. With monitors at x =
        // -1920 and x = 0 the desktop starts at -1920, and the screens come out at 0 and 1920.
        screens.push_back({static_cast<std::uint32_t>(r.x - desktop->x), static_cast<std::uint32_t>(r.y - desktop->y), r.width, r.height});
    }
    return std::pair{*desktop, screens};
}

// The read-back fixture's pattern cut for one screen, so each plane is recognisably its own.
std::shared_ptr<const image::BgraImage> plane_pattern(const image::PixelRect& screen) {
    auto image = std::make_shared<image::BgraImage>();
    image->width = screen.width;
    image->height = screen.height;
    image->pixels.resize(static_cast<std::size_t>(screen.width) * screen.height * 4);
    for (std::uint32_t y = 0; y < screen.height; ++y) {
        for (std::uint32_t x = 0; x < screen.width; ++x) {
            // Uses the position on the desktop, not on the screen: the first column of a screen at
            // x = 1920 takes the pattern's value for 1920. The later comparison can then compute
            // each pixel from its place in the window alone.
            const std::uint32_t value = ddb_readback_pattern_pixel(screen.x + x, screen.y + y);
            std::uint8_t* p = &image->pixels[(static_cast<std::size_t>(y) * screen.width + x) * 4];
            // The lowest byte is stored first, so 0x112233 becomes 33 22 11. The value's top byte
            // is replaced by an opaque alpha.
            p[0] = static_cast<std::uint8_t>(value);
            p[1] = static_cast<std::uint8_t>(value >> 8);
            p[2] = static_cast<std::uint8_t>(value >> 16);
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace

// Names must match exactly; a missing or unknown one selects the capture run.
StartupSurfaceCase startup_surface_case(const std::optional<std::string>& qa_case) {
    if (qa_case == "ddb-readback") return StartupSurfaceCase::DdbReadback;
    if (qa_case == "native") return StartupSurfaceCase::Native;
    return StartupSurfaceCase::CaptureRun;
}

Result<void> run_startup_surface_case(const StartupSurfaceCaseInputs& inputs) {
    switch (startup_surface_case(inputs.environment.surface_qa_case)) {
    case StartupSurfaceCase::DdbReadback: return run_startup_ddb_self_check(grab::capture_switches(inputs.environment));
    case StartupSurfaceCase::Native:
        return observe_first_surface_cold(capture::first_surface_switches(inputs.environment), platform::runtime_dir_inputs(inputs.environment));
    case StartupSurfaceCase::CaptureRun: break;
    }
    // The callback is optional in the inputs, so it is tested before the call.
    if (!inputs.run_capture_case) return case_error("启动首屏专项的截图流程尚未接入");
    BRIVANTA_TRY(const auto exit, inputs.run_capture_case());
    return verify_startup_surface_session_exit(exit, platform::runtime_dir_inputs(inputs.environment));
}

Result<void> verify_startup_surface_session_exit(const capture::CaptureRunExit& exit,
                                                 const platform::RuntimeDirInputs& runtime) {
    if (!exit.window_session_entered) return case_error("启动首屏专项未进入截图窗口会话");
    // Applies only if a surface was started; a session that never had one passes.
    if (exit.surface_started && !exit.surface_closed) return case_error("启动首屏专项结束后首屏绘制线程仍存活");
    // Acquiring the mutex shows that nobody holds it any more. The acquired object is a temporary
    // that ends with the condition, so it is not kept past the check.
    if (!platform::NamedMutex::try_acquire(runtime, capture::kCaptureSessionMutex)) {
        return case_error("启动首屏专项结束后 CaptureMutex 未释放");
    }
    return core::ok();
}

Result<void> check_first_surface_recycling(const SurfaceRecycling& surface) {
    // A window of 0 means there is none to look up. For any other, finding a placement means that
    // the window still exists.
    if (surface.window != 0 && platform::query_window_placement(surface.window)) {
        return case_error("早期取消后完整截图窗口被重新创建或快速首屏仍存在");
    }
    // The handle may be null, and then there is no thread to check.
    if (surface.handle && !surface.handle->closed()) return case_error("早期取消后首屏线程仍存活");
    if (!platform::NamedMutex::try_acquire(surface.runtime, capture::kCaptureSessionMutex)) return case_error("早期取消后 CaptureMutex 未释放");
    nlohmann::ordered_json line;
    line["phase"] = "surface_early_cancel_recycled";
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["surface_native"] = surface.window;
    line["surface_token"] = surface.token;
    line["ui_windows"] = 0;
    // These values can be constants because a failed check above has already returned.
    line["native_closed"] = true;
    line["surface_thread_exited"] = true;
    line["capture_mutex_released"] = true;
    grab::emit_startup_trace_line(line);
    return core::ok();
}

Result<void> observe_first_surface_cold(const capture::FirstSurfaceSwitches& switches, const platform::RuntimeDirInputs& runtime) {
    BRIVANTA_TRY(auto layout, display_desktop());
    const auto& [desktop, screens] = layout;
    capture::FirstSurfaceLaunch launch;
    launch.desktop = desktop;
    launch.screens = screens;
    // One plane per screen, in the order of `screens`.
    for (const auto& screen : screens) launch.plane_images.push_back(plane_pattern(screen));
    // Taken after the patterns are painted, so their cost stays out of the measured start.
    launch.request_started_qpc = core::qpc_now();
    launch.switches = switches;
    // This case exists to show the surface, so it overrides a switch that would turn it off.
    launch.switches.disabled = false;
    // Everything shows inside this selection, so the read-back must equal the frozen pixels.
    const image::PixelRect selection{0, 0, desktop.width, desktop.height};
    launch.initial_selection = selection;
    BRIVANTA_TRY(auto surface, capture::first_surface_worker(std::move(launch)));
    const auto window = surface->window();
    // Read while the window still exists; the report needs it after the close.
    BRIVANTA_TRY(const auto token, platform::window_system().get_window_property(window, "Brivanta.StartupSurface.Token"));
    // Away from the corner handles and the frame, the window must show exactly the frozen pattern.
    const std::int32_t probe = 32;
    // The margin is taken off both sides, so each side must exceed 64 pixels or nothing would be
    // left to compare. A desktop of 1920 × 1080 leaves 1856 × 1016.
    if (desktop.width <= 2 * probe || desktop.height <= 2 * probe) return case_error("快速首屏专项桌面过小");
    const platform::PhysicalRect inner{probe, probe, static_cast<std::int32_t>(desktop.width) - 2 * probe,
                                       static_cast<std::int32_t>(desktop.height) - 2 * probe};
    BRIVANTA_TRY(const auto shown, platform::read_window_pixels(window, inner));
    for (std::int32_t y = 0; y < inner.height; ++y) {
        for (std::int32_t x = 0; x < inner.width; ++x) {
            // Back from the inner rectangle to desktop coordinates: its first pixel is (32, 32).
            const auto sx = static_cast<std::uint32_t>(x + probe), sy = static_cast<std::uint32_t>(y + probe);
            // Monitors of different sizes leave parts of the common rectangle that belong to no
            // screen. No plane covers them, and black is expected there.
            const bool on_screen = std::any_of(screens.begin(), screens.end(), [&](const image::PixelRect& s) {
                return sx >= s.x && sy >= s.y && sx < s.x + s.width && sy < s.y + s.height;
            });
            const std::uint32_t want = on_screen ? ddb_readback_pattern_pixel(sx, sy) & 0xFFFFFFu : 0;
            const std::uint8_t* p = &shown[(static_cast<std::size_t>(y) * static_cast<std::size_t>(inner.width) + static_cast<std::size_t>(x)) * 4];
            // Puts the blue, green and red bytes back into one number; alpha is left out, as the
            // mask does for the expected value.
            const std::uint32_t got = std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
            if (got != want) return core::Error::internal(fmt::format("快速首屏专项窗口读回与冻结像素不符 ({},{})", sx, sy));
        }
    }
    // Must come before the recycling check, which fails while the window or its thread is alive.
    capture::close_first_surface(*surface);
    BRIVANTA_TRY_VOID(check_first_surface_recycling({window, token, surface.get(), runtime}));
    // Written last, so this line appears only after both the pixels and the clean-up have passed.
    nlohmann::ordered_json line;
    line["phase"] = "startup_surface_native_complete";
    line["pid"] = static_cast<std::int64_t>(::getpid());
    line["hwnd"] = window;
    line["width"] = desktop.width;
    line["height"] = desktop.height;
    line["planes"] = screens.size();
    line["prewarmed"] = false;
    line["ok"] = true;
    grab::emit_startup_trace_line(line);
    return core::ok();
}

}  // namespace brivanta::selftest
