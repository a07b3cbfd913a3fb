/*
 * Times and checks the capture window's second frame, reports it as one trace line and then starts
 * an Escape cancel. Arming shares one constant copy of its settings between two nested frame
 * callbacks, and the second callback runs the acceptance: flush the display, read the window's
 * facts, compare them, print the ready line, post the keys, start the watch timer. A failure
 * before the ready line stores a message and asks for the window to be closed, so neither the line
 * nor the key press follows. The reported times share the run's start as origin, except the
 * request age.
 */
#include "capture_window/startup_probe_acceptance.hpp"

#include <unistd.h>

#include <cmath>
#include <memory>
#include <variant>

#include <fmt/format.h>

#include "capture/startup_probe.hpp"
#include "capture/startup_records.hpp"
#include "capture_window/window_facts.hpp"
#include "core/time.hpp"
#include "grab/startup_trace.hpp"
#include "platform/foreground_window.hpp"
#include "platform/process_stats.hpp"
#include "platform/screen_grab.hpp"
#include "ui/app.hpp"
#include "ui/executor.hpp"

namespace brivanta::capture_window {

namespace {

constexpr int kCancelWatchMs = 500;
constexpr double kBytesPerMib = 1024.0 * 1024.0;

// Takes a raw counter reading, not milliseconds, and reads the clock anew on each call, so a value
// that is needed twice must be kept in a variable.
double ms_since(std::int64_t qpc) { return core::qpc_elapsed_ms(qpc, core::qpc_now()); }

// A missing figure prints as a bare JSON null, which keeps the line valid and tells "not measured"
// apart from 0.00.
std::string mib_text(std::optional<double> mib) { return mib ? fmt::format("{:.2f}", *mib) : "null"; }

// Writes the message for the run (replacing an earlier one) and closes the capture window.
void fail_startup_probe(const StartupProbeArming& arming, std::string message) {
    // Both outlets are optional. The message is stored before closing starts, so it is already in
    // place for whatever runs as the window goes down.
    if (arming.error != nullptr) arming.error->set(std::move(message));
    if (arming.close) arming.close();
}

// Joins what the window system says with the UI layer's view of itself, so that check_probe_window
// can compare the two without touching a window. A failed read goes back to the caller as its
// error.
core::Result<ProbeWindowFacts> read_window_facts(ui::Window& window) {
    BRIVANTA_TRY(const auto read, read_capture_window_facts(window));
    ProbeWindowFacts facts;
    facts.window_rect = read.window.window_rect;
    facts.window_pid = read.pid;
    facts.viewport = read.window.viewport;
    facts.scale_factor = read.window.scale_factor;
    facts.dpi = read.window.dpi;
    // X11 has one keyboard focus per display and the window manager names the foreground window;
    // without a window manager only the focus can be asked.
    const auto foreground = platform::foreground_window();
    // The UI layer must count the window as active and the foreground query must succeed. An empty
    // native window in the answer is accepted too, which leaves the decision to is_active() when
    // no foreground window is named.
    facts.active = window.is_active() && foreground &&
                   (*foreground == window.native_window() || *foreground == platform::NativeWindow{});
    return facts;
}

void watch_probe_cancel(ui::Window& window, const StartupProbeArming& arming) {
    // The timer keeps a handle and looks the window up again, because the window should be gone by
    // then and a reference would dangle. The app is held as a plain pointer, so it has to outlive
    // the timer.
    const ui::WindowHandle handle = window.handle();
    ui::App* app = &window.app();
    ui::timer_once(kCancelWatchMs, [app, handle, arming] {
        ui::Window* still = app->window(handle);
        // A window that is gone or already closing means the Escape press worked, so the watch
        // ends without a message.
        if (still == nullptr || still->is_closing()) return;
        fail_startup_probe(arming, "启动专项 ESC 未正常取消，自有窗口改用 WM_CLOSE 回收");
    }).detach();
}

void accept_startup_probe(ui::Window& window, const StartupProbeArming& arming, double first_callback_ms) {
    ProbeReadyTimes times;
    times.first_callback_ms = first_callback_ms;
    times.before_flush_ms = ms_since(arming.run_started_qpc);
    // X11 has no DwmFlush: a round trip makes the server take every request sent so far (not
    // through Qt, whose sync runs the event loop under this callback).
    if (auto flushed = platform::flush_display(); !flushed) {
        return fail_startup_probe(arming, "DwmFlush 失败：" + flushed.error().message().zh);
    }
    // Read after the round trip, so the difference from before_flush_ms is the cost of the flush:
    // 180.0 before and 183.5 after are reported as 3.5 in dwm_flush_ms.
    times.ready_ms = ms_since(arming.run_started_qpc);
    times.request_to_ready_ms = capture::startup_request_age_ms(arming.request_qpc);
    // An unset callback gives a null view, which check_probe_window refuses before it looks at
    // anything else.
    const capture_view::CaptureView* view = arming.view ? arming.view() : nullptr;
    auto facts = read_window_facts(window);
    if (!facts) return fail_startup_probe(arming, facts.error().message().zh);
    if (auto checked = check_probe_window(view, arming, *facts, static_cast<std::int32_t>(::getpid())); !checked) {
        return fail_startup_probe(arming, checked.error().message().zh);
    }
    // Memory figures are extra information: if they cannot be read, the fields stay empty and the
    // probe goes on.
    if (auto memory = platform::process_memory()) {
        times.working_set_mib = static_cast<double>(memory->working_set_bytes) / kBytesPerMib;
        times.private_mib = static_cast<double>(memory->private_bytes) / kBytesPerMib;
    }
    // Printed before the keys are posted, so in the trace the ready line comes ahead of the cancel
    // line.
    grab::emit_startup_trace_text(startup_ready_line(static_cast<std::int32_t>(::getpid()), arming,
                                                     facts->scale_factor, times));
    capture::set_startup_probe_ready();
    // Marked as real input so that it takes the route of a user's key. The filter set while arming
    // lets it through, since that filter drops real mouse moves and nothing else.
    window.post_input(ui::KeyDownEvent{"escape", "", {}, false}, ui::kRealInput);
    window.post_input(ui::KeyUpEvent{"escape", {}}, ui::kRealInput);
    capture::set_startup_probe_cancel_requested();
    grab::emit_startup_trace_text(
        fmt::format(R"({{"phase":"startup_input_cancel","method":"owned_escape","requested_ms":{},"ok":true}})",
                    capture::format_trace_ms(ms_since(arming.run_started_qpc))));
    // Started last, so the time allowed for closing does not include the work above.
    watch_probe_cancel(window, arming);
}

}  // namespace

// Compares just the number of frozen screens; their positions and sizes are not looked at here.
bool clean_selection_session(const capture_view::CaptureView& view, std::size_t screens) {
    return !view.pointer_press.active() && !view.popup.is_open() && !view.jobs.saving() && !view.jobs.recognising() &&
           !view.jobs.handing_over() && !view.jobs.refresh() && !view.session.closing() && view.frozen.screens().size() == screens;
}

// Works on plain values, with the process id passed in, so it can run without a live window. The
// order matters: the null test guards the view's use, and the first mismatch decides which message
// is reported.
core::Result<void> check_probe_window(const capture_view::CaptureView* view, const StartupProbeArming& arming,
                                      const ProbeWindowFacts& facts, std::int32_t own_pid) {
    if (view == nullptr || !clean_selection_session(*view, arming.screens)) {
        return core::Error::internal("启动专项未处于干净的桌面框选会话");
    }
    const auto& desktop = arming.desktop;
    const float s = facts.scale_factor;
    // The viewport is in logical pixels and the desktop in physical ones, so one physical pixel of
    // rounding is allowed per side. At scale 1.5 and a desktop width of 2560, a viewport of 1706
    // gives 2559 and passes, while 1705 gives 2557.5 and fails. A DPI of 144 matches that scale,
    // as 144 / 96 = 1.5.
    const bool scale_matches = std::fabs(facts.viewport.width * s - static_cast<float>(desktop.width)) <= 1.0f &&
                               std::fabs(facts.viewport.height * s - static_cast<float>(desktop.height)) <= 1.0f &&
                               std::fabs(s - static_cast<float>(facts.dpi) / 96.0f) <= 0.001f;
    if (!scale_matches) {
        return core::Error::internal(fmt::format(
            "截图窗口的视口与 DPI 缓存和原生全屏尺寸不一致：视口 {}×{}，缩放 {:.3f}，DPI {}，桌面 {}×{}",
            facts.viewport.width, facts.viewport.height, s, facts.dpi, desktop.width, desktop.height));
    }
    // No tolerance here: both rectangles are whole physical pixels, and the origin must match as
    // well as the size.
    const platform::PhysicalRect expected{desktop.x, desktop.y, static_cast<std::int32_t>(desktop.width),
                                          static_cast<std::int32_t>(desktop.height)};
    if (facts.window_rect != expected) return core::Error::internal("首帧窗口未精确覆盖虚拟桌面物理坐标");
    if (facts.window_pid != own_pid) return core::Error::internal("启动专项窗口不属于当前工作进程");
    if (!facts.active) return core::Error::internal("截图已呈现，但尚未获得原生前台/键盘焦点");
    return core::ok();
}

// The scale comes from the window's facts, while the screen count and size come from the arming.
// Doubled braces are the format library's escape for literal ones, so they must stay doubled when
// a field is added.
std::string startup_ready_line(std::int32_t pid, const StartupProbeArming& arming, float scale,
                               const ProbeReadyTimes& times) {
    using capture::format_trace_ms;
    return fmt::format(
        R"({{"phase":"startup_ready","pid":{},"screens":{},"width":{},"height":{},"scale":{:.3f},"capture_ms":{},)"
        R"("first_callback_ms":{},"before_dwm_flush_ms":{},"ready_ms":{},"request_to_ready_ms":{},)"
        R"("dwm_flush_ms":{},"working_set_mib":{},"private_mib":{},"present_method":"second_frame_dwm_flush","ok":true}})",
        pid, arming.screens, arming.desktop.width, arming.desktop.height, scale, format_trace_ms(arming.capture_ms),
        format_trace_ms(times.first_callback_ms), format_trace_ms(times.before_flush_ms), format_trace_ms(times.ready_ms),
        format_trace_ms(times.request_to_ready_ms), format_trace_ms(times.ready_ms - times.before_flush_ms),
        mib_text(times.working_set_mib), mib_text(times.private_mib));
}

void arm_startup_probe_acceptance(ui::Window& window, StartupProbeArming arming) {
    // Cleared before any callback is registered, so flags left by an earlier run cannot be taken
    // for this one's.
    capture::clear_startup_probe_flags();
    // Shared ownership is needed because this function returns before the first frame, and the
    // first callback returns before the second one runs.
    auto shared = std::make_shared<const StartupProbeArming>(std::move(arming));
    window.on_next_frame([shared](ui::Window& first) {
        const double first_callback_ms = ms_since(shared->run_started_qpc);
        // The user's own mouse moves must not disturb the measured session: only moves a
        // self-test marks reach the window from now on.
        first.set_input_filter([](const ui::InputEvent& event, ui::InputMarker marker) {
            // True lets the event through. A real mouse move fails both tests and is dropped; a
            // real key press passes the second, a marked mouse move the first.
            return marker != ui::kRealInput || !std::holds_alternative<ui::MouseMoveEvent>(event);
        });
        // Registered before the refresh below, so the callback is waiting when the requested frame
        // comes.
        first.on_next_frame([shared, first_callback_ms](ui::Window& second) {
            accept_startup_probe(second, *shared, first_callback_ms);
        });
        first.refresh();
    });
    window.refresh();
}

}  // namespace brivanta::capture_window
