/*
 * Decides whether a process that shows pins may quit, testing the blockers in turn so that the
 * first one found keeps it running, and makes that test again after a pin closes.
 */
#include "pin_window/pin_process_end.hpp"

#include "pin/workspace/pin_control_requests.hpp"
#include "pin_window/live/live_pin_window.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_restore.hpp"
#include "pin_window/pin_view.hpp"
#include "ui/executor.hpp"

namespace brivanta::pin_window {

bool pin_process_may_end(ui::App& app) {
    if (live_pin_window_open() || workspace_restore_running(app)) return false;
    if (app.has_global<PinContext>()) {
        const auto& others_open = app.global<PinContext>().others_open;
        if (others_open && others_open(app)) return false;
    }
    for (const auto handle : app.windows()) {
        // A window whose root gives no `PinView` counts as not open, as does a pin that is already
        // closing.
        const bool open = app.update_root<PinView>(handle, [](PinView&, ui::Window& w) { return !w.is_closing(); })
                              .value_or(false);
        if (open) return false;
    }
    return true;
}

void quit_after_pin_closed(ui::App& app) {
    if (app.has_global<PinContext>()) {
        const auto& context = app.global<PinContext>();
        pin::notify_pin_windows_workspace_refresh({context.data_dir, context.runtime_dir});
    }
    // After the closed window's removal, which its close posted before this.
    ui::spawn([&app] {
        // The question is asked when this task runs, so a pin opened in the meantime still keeps
        // the process.
        if (pin_process_may_end(app)) app.quit();
    }).detach();
}

} // namespace brivanta::pin_window
