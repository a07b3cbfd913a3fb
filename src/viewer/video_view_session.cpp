#include "viewer/video_view_session.hpp"

#include <cstdint>

#include "platform/window_mirror.hpp"

namespace brivanta::viewer {

namespace {

constexpr int kTickMs = 16;
constexpr std::uint32_t kMinimisedEvery = 15;

}  // namespace

ui::Task run_video_view_session(ui::App& app, ui::WindowHandle window, VideoView& view,
                                std::function<void()> window_gone) {
    return ui::timer_repeat(kTickMs, [&app, &view, window, window_gone = std::move(window_gone), ticks = std::uint32_t{0},
                                      minimised = false, over = false]() mutable {
        // A closed popup's session ends with its next tick.
        if (over || !view.alive()) return;
        ui::Window* shown = app.window(window);
        if (!shown || shown->is_closing()) {
            over = true;
            if (window_gone) window_gone();
            return;
        }
        // Whether the window is minimised is asked of the window manager four times a second.
        if (ticks++ % kMinimisedEvery == 0) {
            const auto state = platform::query_window_source(shown->native_window());
            minimised = state && state->exists && state->minimized;
        }
        if (view.tick(minimised)) shown->refresh();
    });
}

}  // namespace brivanta::viewer
