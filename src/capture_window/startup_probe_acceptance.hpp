#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "capture/prepared_capture.hpp"
#include "capture_view/capture_view.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "ui/window.hpp"

// The capture window's side of `lumetra-studio --startup-probe`: once the window took over, its
// second frame is checked (a clean selection session, the exact desktop rectangle, the scale, our
// process, the foreground and the focus), the "startup_ready" line is printed, and the capture is
// cancelled with an Escape press as a user would, watched for 500 ms.
namespace brivanta::capture_window {

struct StartupProbeArming {
    core::DesktopRect desktop;  // physical pixels
    std::size_t screens = 0;
    double capture_ms = 0;
    std::int64_t run_started_qpc = 0;
    std::optional<std::int64_t> request_qpc;
    capture::CaptureErrorText* error = nullptr;
    // The capture view as it is now (the acceptance runs on the UI thread).
    std::function<const capture_view::CaptureView*()> view;
    // Closes the capture window with the probe's failure (the design's WM_CLOSE).
    std::function<void()> close;
};

// What the acceptance reads from the window system and the UI layer.
struct ProbeWindowFacts {
    platform::PhysicalRect window_rect;
    std::int32_t window_pid = 0;
    ui::Size viewport;  // logical pixels
    float scale_factor = 1;
    std::uint32_t dpi = 96;
    bool active = false;  // holds the foreground and the keyboard focus
};

// The view is in a clean desktop region selection: no press, popup, job, hand-over, refresh or
// close in progress, and the screens it started with.
bool clean_selection_session(const capture_view::CaptureView& view, std::size_t screens);

// Steps 4 to 8 of the acceptance over facts already read: the first failing check's message.
core::Result<void> check_probe_window(const capture_view::CaptureView* view, const StartupProbeArming& arming,
                                      const ProbeWindowFacts& facts, std::int32_t own_pid);

// The "startup_ready" line.
struct ProbeReadyTimes {
    double first_callback_ms = 0;
    double before_flush_ms = 0;
    double ready_ms = 0;
    std::optional<double> request_to_ready_ms;
    std::optional<double> working_set_mib;
    std::optional<double> private_mib;
};
std::string startup_ready_line(std::int32_t pid, const StartupProbeArming& arming, float scale,
                               const ProbeReadyTimes& times);

// Clears the probe's flags and runs the acceptance on the window's next two frames.
void arm_startup_probe_acceptance(ui::Window& window, StartupProbeArming arming);

}  // namespace brivanta::capture_window
