/*
 * Brings a window on screen without showing an unfinished frame. The start makes it transparent,
 * places it, notes the present serial and asks for a redraw; a repeating timer then compares fresh
 * facts with the target until they agree or the time limit passes. Agreement makes the window
 * opaque, a timeout hides it, and both report through `done`. The timer callback shares ownership
 * of the task state, whose `finished` flag turns later ticks into no-ops.
 */
#include "pin_window/chrome/chrome_presentation.hpp"

#include <chrono>
#include <cmath>
#include <memory>

#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {

namespace {

constexpr auto kFirstFrameLimit = std::chrono::seconds(2);
constexpr int kPollMs = 5;

platform::PhysicalRect physical(const core::DesktopRect& r) {
    return {r.x, r.y, static_cast<std::int32_t>(r.width), static_cast<std::int32_t>(r.height)};
}

// Client size and window rectangle come from the same bounds. Negative sizes are raised to 0
// before the cast, which would otherwise turn them into huge unsigned values. A missing size
// property reads as 0.
PresentedFrameFacts read_facts(ui::Window& window, std::uint64_t recorded, const core::DesktopRect& target) {
    PresentedFrameFacts facts;
    facts.recorded_serial = recorded;
    facts.serial = window.present_serial();
    facts.packed_size =
        platform::window_system().get_window_property(window.native_window(), ui::kPresentSizeProperty).value_or(0);
    const ui::Size viewport = window.viewport_size();
    facts.viewport_width = viewport.width;
    facts.viewport_height = viewport.height;
    facts.scale = window.scale_factor();
    const auto bounds = window.physical_bounds();
    facts.client = core::Size<std::int32_t>{bounds.width, bounds.height};
    facts.window_rect = core::DesktopRect{bounds.x, bounds.y, static_cast<std::uint32_t>(std::max(bounds.width, 0)),
                                          static_cast<std::uint32_t>(std::max(bounds.height, 0))};
    facts.target = target;
    return facts;
}

// `app` is a plain pointer, so the app must outlive the timer. The window is kept as a handle and
// looked up at each poll, since it may close in between.
struct PresentationTask {
    ui::App* app = nullptr;
    ChromePresentation request;
    std::uint64_t recorded_serial = 0;
    std::chrono::steady_clock::time_point started;
    bool finished = false;
};

// The flag is set before `done` runs, so the outcome is reported at most once even if the callback
// leads back here.
void finish(PresentationTask& task, core::Result<void> outcome) {
    if (task.finished) return;
    task.finished = true;
    if (task.request.done) task.request.done(std::move(outcome));
}

void poll(const std::shared_ptr<PresentationTask>& task) {
    if (task->finished) return;
    ui::Window* window = task->app->window(task->request.window);
    // Ends without calling `done`: the window is going or the request no longer holds.
    if (!window || window->is_closing() || (task->request.current && !task->request.current())) {
        task->finished = true;
        return;
    }
    const PresentedFrameFacts facts = read_facts(*window, task->recorded_serial, task->request.target);
    const bool painted = !task->request.content_painted || task->request.content_painted();
    // Tested before the time limit, so a right frame found by a late poll still counts.
    if (painted && chrome_frame_presented(facts)) {
        auto shown = platform::set_window_opacity(window->native_window(), 255);
        // A window that cannot be made opaque is hidden, and `done` receives that error.
        if (!shown) window->hide();
        finish(*task, std::move(shown));
        return;
    }
    if (std::chrono::steady_clock::now() - task->started >= kFirstFrameLimit) {
        // A window that never got its frame stays hidden: mapped but transparent, it would
        // still take the clicks over its place.
        window->hide();
        if (task->request.timed_out) task->request.timed_out(facts);
        finish(*task, core::Error::timeout(task->request.timeout_error));
        return;
    }
    // The window manager may have placed the window elsewhere: insist on the target.
    if (window->physical_bounds() != physical(task->request.target)) window->set_physical_bounds(physical(task->request.target));
    // Asked at every poll, so a frame with the wrong size or old content is followed by another to
    // judge.
    window->refresh();
}

}  // namespace

bool chrome_frame_presented(const PresentedFrameFacts& f) {
    if (f.serial == 0 || f.serial == f.recorded_serial) return false;
    if (f.packed_size != ui::pack_present_size(static_cast<std::int32_t>(f.target.width), static_cast<std::int32_t>(f.target.height))) {
        return false;
    }
    // Logical size times scale may miss by rounding, so one pixel is allowed: for a target of 301
    // at scale 1.5, a viewport 200 wide gives 300 and passes, 199 gives 298.5 and fails.
    if (std::fabs(f.viewport_width * f.scale - static_cast<float>(f.target.width)) > 1 ||
        std::fabs(f.viewport_height * f.scale - static_cast<float>(f.target.height)) > 1) {
        return false;
    }
    if (!f.client || f.client->width != static_cast<std::int32_t>(f.target.width) ||
        f.client->height != static_cast<std::int32_t>(f.target.height)) {
        return false;
    }
    // Position counts as well: a frame of the right size in the wrong place is not accepted.
    return f.window_rect && *f.window_rect == f.target;
}

ui::Task present_chrome_window(ui::App& app, ChromePresentation request) {
    auto task = std::make_shared<PresentationTask>();
    task->app = &app;
    task->request = std::move(request);
    task->started = std::chrono::steady_clock::now();
    ui::Window* window = app.window(task->request.window);
    // With no window to show, the caller gets an empty task and `done` is not called.
    if (!window) return {};
    const auto native = window->native_window();
    // Hidden placement: mapped, drawn, but not seen until the frame is right.
    if (auto hidden = platform::set_window_opacity(native, 0); !hidden) {
        // Here `done` runs before the caller has received its task.
        finish(*task, std::move(hidden));
        return {};
    }
    window->set_physical_bounds(physical(task->request.target));
    (void)platform::set_window_topmost(native, task->request.topmost);
    // Read before the show and the refresh, so that a frame they bring differs from it; read
    // later, it could record that very frame as the old one.
    task->recorded_serial = window->present_serial();
    if (!window->is_visible()) window->show(false);
    window->refresh();
    // Dropping the returned handle stops the polling without calling `done`.
    return ui::timer_repeat(kPollMs, [task] { poll(task); });
}

}  // namespace brivanta::pin_window
