/*
 * Times a new window's first draw: the clock starts at the call and is read again in a next-frame
 * callback, which is registered only when startup_trace is set.
 */
#include "pin_window/pin_draw_trace.hpp"

#include <chrono>

#include "capture/startup_records.hpp"
#include "ui/window.hpp"

namespace brivanta::pin_window {

void trace_initial_draw(ui::Window& window, const core::Environment& environment) {
    if (!environment.startup_trace) return;
    const auto started = std::chrono::steady_clock::now();
    window.on_next_frame([started](ui::Window&) {
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
        capture::trace_startup_stage(true, "vuel_initial_draw", took.count());
    });
}

}  // namespace brivanta::pin_window
