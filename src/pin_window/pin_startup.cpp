/*
 * Brings a new pin window to its first visible frame without showing a blank or wrongly sized one.
 * The window is placed and shown at opacity 0, then a repeating timer and a next-frame callback
 * both test whether a frame of the expected size has been presented. Once it has, the pin is
 * revealed or left hidden, as its visibility property says at that moment; if it takes too long,
 * the window is closed. A shared StartupTask carries the state between these callbacks, and its
 * finished flag lets just one outcome be reported.
 */
#include "pin_window/pin_startup.hpp"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "pin_window/pin_shadow.hpp"
#include "pin_window/pin_window_attributes.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"
#include "ui/window.hpp"

namespace brivanta::pin_window {

namespace {

constexpr auto kStartupLimit = std::chrono::seconds(5);
constexpr int kPollMs = 16;

std::uint64_t unix_ms_now() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// The line and its newline go out in a single write call; a failed write is ignored, since this is
// only diagnostic output.
void write_stderr_line(const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

// Held by shared_ptr because the timer and the frame callback both capture it and can outlast the
// call that started them.
struct StartupTask {
    ui::App* app = nullptr;
    PinStartupRequest request;
    std::chrono::steady_clock::time_point started;
    // The present serial read just before the window is shown; a frame counts only if its serial
    // differs from this.
    std::uint64_t initial_serial = 0;
    bool placed = false;
    bool frame_watched = false;  // a next-frame check is pending
    ui::Task timer;
    bool finished = false;
};

void complete(const std::shared_ptr<StartupTask>& task, core::Result<std::uint64_t> outcome) {
    if (task->finished) return;
    // Set before the callback runs, so that a pass or a second completion triggered from inside it
    // returns at once.
    task->finished = true;
    task->timer.cancel();
    if (auto done = std::move(task->request.done)) done(std::move(outcome));
}

// Gives up: the window is marked, hidden and closed.
void abort_startup(const std::shared_ptr<StartupTask>& task, ui::Window* window, const std::string& message) {
    if (window) {
        auto& system = platform::window_system();
        (void)system.set_window_property(window->native_window(), kPinStartupAbortedProperty, 1);
        window->hide();
        window->close();
    }
    complete(task, core::Error::unavailable(core::BilingualText::untranslated(message)));
}

std::string diagnostic_line(const StartupTask& task, ui::Window& window, std::uint64_t serial, std::uint64_t size) {
    const auto& e = task.request.expected;
    const auto actual = window.physical_bounds();
    const auto viewport = window.viewport_size();
    const float scale = window.scale_factor();
    const bool viewport_matches = viewport_matches_physical_size(viewport.width, viewport.height, scale,
                                                                 static_cast<std::uint32_t>(e.width),
                                                                 static_cast<std::uint32_t>(e.height));
    // The packed size holds the width above the low 16 bits and the height in them: 52429400 reads
    // as 800 × 600. The client fields repeat the window's physical bounds.
    return fmt::format(
        R"({{"phase":"pin_startup_not_ready","hwnd":{},"serial":{},"initial_serial":{},"presented_size":[{},{}],)"
        R"("expected_rect":[{},{},{},{}],"actual_rect":[{},{},{},{}],"client_rect":[0,0,{},{}],"client_origin":[{},{}],)"
        R"("viewport_logical":[{},{}],"scale_factor":{},"viewport_physical":[{},{}],"viewport_matches":{},)"
        R"("client_matches":{},"hidden":{}}})",
        window.native_window(), serial, task.initial_serial, size >> 16, size & 0xFFFF, e.x, e.y, e.width, e.height,
        actual.x, actual.y, actual.width, actual.height, actual.width, actual.height, actual.x, actual.y,
        viewport.width, viewport.height, scale, viewport.width * scale, viewport.height * scale, viewport_matches,
        actual == e, !window.is_visible());
}

// The prepared properties are written before any change of opacity. An error at any step returns
// early with the starting mark still set, and the caller then aborts the start-up.
core::Result<void> show_prepared(StartupTask& task, ui::Window& window, std::uint64_t serial, std::uint64_t size) {
    auto& system = platform::window_system();
    const auto native = window.native_window();
    BRIVANTA_TRY_VOID(system.set_window_property(native, kPinPreparedSerialProperty, serial));
    BRIVANTA_TRY_VOID(system.set_window_property(native, kPinPreparedSizeProperty, size));
    BRIVANTA_TRY_VOID(system.set_window_property(native, kPinPreparedUnixMsProperty, unix_ms_now()));
    // How the start-up ends is read now: the workspace may have hidden the pin meanwhile.
    const bool visible = system.get_window_property(native, kPinInitialVisibilityProperty).value_or(0) == 2;
    // Only the value 2 means visible. A value of 1, a missing property or a failed read all leave
    // the pin hidden.
    if (!visible) {
        // Hidden with its opacity in place, so that it can be seen once shown.
        window.hide();
        // The opacity is restored after hiding; the other way round, the pin could flash on
        // screen.
        BRIVANTA_TRY_VOID(set_pin_window_opacity(native, task.request.opacity));
    } else {
        // The frame drew while the window was transparent; now it may be seen.
        BRIVANTA_TRY_VOID(set_pin_window_opacity(native, task.request.opacity));
        const auto& e = task.request.expected;
        BRIVANTA_TRY_VOID(system.set_window_property(native, kPinFirstShowSerialProperty, serial));
        // Going through a signed 64-bit value keeps the sign of a coordinate left of the primary
        // screen: -100 is stored as 2^64 - 100, and a reader gets it back by casting to signed.
        BRIVANTA_TRY_VOID(system.set_window_property(native, "Brivanta.Pin.FirstShowX",
                                                     static_cast<std::uint64_t>(static_cast<std::int64_t>(e.x))));
        BRIVANTA_TRY_VOID(system.set_window_property(native, "Brivanta.Pin.FirstShowY",
                                                     static_cast<std::uint64_t>(static_cast<std::int64_t>(e.y))));
        BRIVANTA_TRY_VOID(system.set_window_property(native, "Brivanta.Pin.FirstShowWidth", static_cast<std::uint32_t>(e.width)));
        BRIVANTA_TRY_VOID(system.set_window_property(native, "Brivanta.Pin.FirstShowHeight", static_cast<std::uint32_t>(e.height)));
        BRIVANTA_TRY_VOID(system.set_window_property(native, "Brivanta.Pin.FirstShowUnixMs", unix_ms_now()));
        if (task.request.activate) window.activate();
    }
    // Removed last on both paths, which ends the time in which set_pin_initial_visibility can
    // change the outcome.
    BRIVANTA_TRY_VOID(system.remove_window_property(native, kPinStartingProperty));
    return core::ok();
}

// Shows the window when its last presented frame is the exact-size one; false while it is not.
bool show_if_ready(const std::shared_ptr<StartupTask>& task, ui::Window& window) {
    auto& system = platform::window_system();
    const auto native = window.native_window();
    const auto& e = task->request.expected;
    const std::uint64_t serial = window.present_serial();
    const std::uint64_t size = ui::pack_present_size(e.width, e.height);
    const auto viewport = window.viewport_size();
    // All the conditions must hold together: a frame newer than the show, presented at the
    // expected size, a viewport that scales to that size, and a window at the expected place. A
    // frame drawn before a resize would fail the size test.
    const bool ready = serial != 0 && serial != task->initial_serial &&
                       system.get_window_property(native, ui::kPresentSizeProperty).value_or(0) == size &&
                       viewport_matches_physical_size(viewport.width, viewport.height, window.scale_factor(),
                                                      static_cast<std::uint32_t>(e.width),
                                                      static_cast<std::uint32_t>(e.height)) &&
                       window.physical_bounds() == e;
    if (!ready) return false;
    // Runs once the frame is known to be ready but while the window is still transparent.
    if (auto before = std::move(task->request.before_reveal)) before();
    auto shown = show_prepared(*task, window, serial, size);
    if (!shown) {
        const std::string message = "贴图首显失败：" + shown.error().message().zh;
        write_stderr_line(message);
        abort_startup(task, &window, message);
        // True means that the start-up is over, not that it succeeded, so the caller stops polling
        // after a failure too.
        return true;
    }
    complete(task, serial);
    return true;
}

// One polling step, run directly at the start and then by the timer. It places the window the
// first time, tests for readiness, gives up after the limit and otherwise asks for another frame.
void pass(const std::shared_ptr<StartupTask>& task) {
    if (task->finished) return;
    // Looked up again on every pass, because the window may have been closed between two ticks and
    // a kept pointer would dangle.
    ui::Window* window = task->app->window(task->request.window);
    if (!window || window->is_closing()) {
        complete(task, core::Error::not_found(core::BilingualText::untranslated("贴图首显前原窗口已关闭或身份变更")));
        return;
    }
    auto& system = platform::window_system();
    const auto native = window->native_window();
    const auto& e = task->request.expected;
    if (!task->placed) {
        // Shown fully transparent, so the first frame can be drawn without being seen.
        auto hidden = platform::set_window_opacity(native, 0);
        // Without the transparency the unfinished first frame would be seen, so a failure here
        // ends the start-up before the window is shown.
        if (!hidden) {
            const std::string message = "贴图隐藏定位失败：" + hidden.error().message().zh;
            write_stderr_line(message);
            abort_startup(task, window, message);
            return;
        }
        window->set_physical_bounds(e);
        // Read after placing and before showing, so that the first frame presented by the show
        // already counts as new.
        task->initial_serial = window->present_serial();
        window->show(false);
        task->placed = true;
    }
    // Tested before the time limit, so a frame that is ready on a late tick is still accepted.
    if (show_if_ready(task, *window)) return;
    if (std::chrono::steady_clock::now() - task->started >= kStartupLimit) {
        write_stderr_line(diagnostic_line(*task, *window, window->present_serial(),
                                          system.get_window_property(native, ui::kPresentSizeProperty).value_or(0)));
        const std::string message = "贴图首帧未成功呈现，已取消显示";
        write_stderr_line(message);
        abort_startup(task, window, message);
        return;
    }
    // The window manager may have placed the window elsewhere: insist on the expected place.
    if (window->physical_bounds() != e) window->set_physical_bounds(e);
    // The frame asked for is looked at as soon as it is presented, not at the next tick.
    if (!task->frame_watched) {
        // Allows one pending callback at a time; otherwise each 16 ms tick without a frame would
        // add another.
        task->frame_watched = true;
        window->on_next_frame([task](ui::Window& presented) {
            // Cleared first, so that the next pass can watch a further frame if this one doesn't
            // fit.
            task->frame_watched = false;
            if (!task->finished) (void)show_if_ready(task, presented);
        });
    }
    window->refresh();
}

} // namespace

// Both 0 and the value with all bits set count as unset.
bool pin_property_is_set(std::uint64_t value) { return value != 0 && value != ~std::uint64_t{0}; }

bool viewport_matches_physical_size(float logical_width, float logical_height, float scale,
                                    std::uint32_t expected_width, std::uint32_t expected_height) {
    const auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(scale) || !positive(logical_width) || !positive(logical_height)) return false;
    // Rounding absorbs the fraction left by logical units: 533.33 at scale 1.5 is 799.995 and
    // matches 800, while 534 gives 801 and doesn't.
    return std::round(logical_width * scale) == static_cast<float>(expected_width) &&
           std::round(logical_height * scale) == static_cast<float>(expected_height);
}

core::Result<void> mark_pin_starting(platform::NativeWindow window, bool visible) {
    auto& system = platform::window_system();
    BRIVANTA_TRY(const auto mark, system.get_window_property(window, kPinMarkProperty));
    // The mark property must hold the window's own handle; any other value means that the window
    // isn't registered as a pin, and nothing is written.
    if (mark != window) return core::Error::internal("贴图首显 HWND 尚未登记到当前进程");
    BRIVANTA_TRY_VOID(system.set_window_property(window, kPinStartingProperty, 1));
    // Must follow the starting mark, since set_pin_initial_visibility writes nothing while that
    // mark is unset.
    BRIVANTA_TRY(const bool wrote, set_pin_initial_visibility(window, visible));
    (void)wrote;
    return core::ok();
}

core::Result<bool> set_pin_initial_visibility(platform::NativeWindow window, bool visible) {
    auto& system = platform::window_system();
    BRIVANTA_TRY(const auto starting, system.get_window_property(window, kPinStartingProperty));
    // Returns false rather than an error once the start-up is over, so a caller can tell that the
    // visibility wasn't recorded.
    if (!pin_property_is_set(starting)) return false;
    BRIVANTA_TRY_VOID(system.set_window_property(window, kPinInitialVisibilityProperty, visible ? 2 : 1));
    return true;
}

void start_pin_startup_presentation(ui::App& app, PinStartupRequest request) {
    auto task = std::make_shared<StartupTask>();
    // Kept as a plain pointer, so the app has to outlive the start-up.
    task->app = &app;
    task->request = std::move(request);
    task->started = std::chrono::steady_clock::now();
    // The first pass runs at once, so the done callback may be called before this function
    // returns.
    pass(task);
    // A start-up that has already ended must not get a timer, as complete has made its only cancel
    // call.
    if (task->finished) return;
    task->timer = ui::timer_repeat(kPollMs, [task] { pass(task); });
}

} // namespace brivanta::pin_window
