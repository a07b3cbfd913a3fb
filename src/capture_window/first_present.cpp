#include "capture_window/first_present.hpp"

#include <memory>

#include "capture_window/window_facts.hpp"
#include "core/time.hpp"
#include "platform/screen_grab.hpp"
#include "save_panel/capture_probes.hpp"

namespace brivanta::capture_window {

namespace {

void check_first_present(ui::Window& window, const std::shared_ptr<const FirstPresentWait>& wait) {
    const auto& desktop = wait->desktop;
    if (presented_at_size(window.native_window(), wait->serial_before, desktop.width, desktop.height)) {
        auto facts = read_capture_window_facts(window);
        if (!facts) return wait->failed(window, facts.error().message().zh);
        // X11 has no DwmFlush: a round trip makes the server take every request sent so far. Not
        // through Qt, whose sync runs the event loop, where a queued close could end the window.
        const auto flush = [] { return platform::flush_display() ? std::int32_t{0} : std::int32_t{-1}; };
        auto checked = save_panel::check_handoff_viewport({desktop.x, desktop.y, desktop.width, desktop.height},
                                                          facts->window, flush);
        if (!checked) return wait->failed(window, checked.error().message().zh);
        return wait->proved(window);
    }
    if (core::qpc_elapsed_ms(wait->armed_qpc, core::qpc_now()) >= kFirstPresentWaitMs) {
        return wait->failed(window, kFirstPresentTimeoutText);
    }
    window.on_next_frame([wait](ui::Window& next) { check_first_present(next, wait); });
    window.refresh();
}

}  // namespace

void await_first_present(ui::Window& window, FirstPresentWait wait) {
    check_first_present(window, std::make_shared<const FirstPresentWait>(std::move(wait)));
}

}  // namespace brivanta::capture_window
