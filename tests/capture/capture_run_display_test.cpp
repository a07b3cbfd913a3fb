#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "capture/capture_run.hpp"
#include "capture/session_lock.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

// A first surface that is "on screen" at once and ends as the test says.
class StandInSurface final : public FirstSurfaceControl {
public:
    explicit StandInSurface(FirstSurfaceEnding ending, bool ends_by_itself = true)
        : ending_(ending), ends_by_itself_(ends_by_itself) {}
    FirstSurfaceEnding ending() const override { return ending_; }
    // A surface that ends by itself reports so at once. Otherwise the call sleeps for the given
    // limit, or 10 ms without one, and reports false, so a caller that polls in a loop does not
    // spin.
    bool wait_ended(std::optional<std::chrono::milliseconds> limit) override {
        if (!ends_by_itself_) std::this_thread::sleep_for(limit.value_or(std::chrono::milliseconds(10)));
        return ends_by_itself_;
    }
    core::Result<void> close() override {
        ++closes;
        return core::ok();
    }
    // Atomic so that a close from another thread is counted correctly.
    std::atomic<int> closes{0};

private:
    FirstSurfaceEnding ending_;
    bool ends_by_itself_;
};

// A standby instance that is stopped once the capture has started.
class StoppingStandby final : public StandbyHooks {
public:
    core::Result<bool> notify_capture_started() override { return true; }
    core::Result<void> wait_foreground_complete() override { return core::ok(); }
    core::Result<void> ensure_active() override {
        // The first three checks pass and the fourth, like those after it, reports the stop. The
        // run therefore gets under way before it is cancelled.
        if (++checks > 3) return standby_cancelled();
        return core::ok();
    }
    grab::CursorWorkerSlot* take_cursor_worker() override { return nullptr; }
    void flush_wake_timing() override { ++flushes; }
    int checks = 0;
    int flushes = 0;
};

// A capture window that records what it was handed and may leave an error text.
class StandInWindow final : public CaptureWindowHost {
public:
    void prepare() override { calls.push_back("prepare"); }
    void discard_prepared() override { calls.push_back("discard"); }
    // Copies what the tests compare out of the input, since the input is gone when the run ends.
    // Like a window that takes over the capture, it claims the session through the shared session
    // object.
    core::Result<void> run(CaptureWindowInput input) override {
        calls.push_back("run");
        ran = true;
        claimed = input.session->try_claim();
        had_surface = input.prepared.first_surface != nullptr;
        screens = input.prepared.frozen ? input.prepared.frozen->screens.size() : 0;
        backend = input.prepared.backend;
        // 255 marks a run without a quick action, so it cannot be mistaken for source 0, the
        // region.
        quick_source = input.quick_action ? input.quick_action->source : 255;
        // An error text goes through the shared error slot while run() itself still returns
        // success, so the caller has to look at both.
        if (error) input.error->set(*error);
        return core::ok();
    }
    bool ran = false, claimed = false, had_surface = false;
    std::size_t screens = 0;
    std::string backend;
    std::uint8_t quick_source = 255;
    std::optional<std::string> error;
    std::vector<std::string> calls;
};

struct Fixture {
    testing::TempDataDir runtime;
    StandInWindow window;
    std::shared_ptr<StandInSurface> surface;
    std::optional<FirstSurfaceLaunch> started;
    bool fail_launch = false;

    // The context points back into this fixture, so the fixture must outlive the run and stay
    // where it is. The launch callback reads surface and fail_launch only when called, so a test
    // may still change them after taking the context.
    CaptureRunContext context() {
        CaptureRunContext context;
        context.runtime_dir = runtime.path();
        context.services.windows = &platform::window_system();
        context.window_host = &window;
        context.services.launch_first_surface = [this](FirstSurfaceLaunch launch)
            -> core::Result<std::shared_ptr<FirstSurfaceControl>> {
            // Stored before the failure check, so started tells whether a launch was attempted,
            // not whether it worked.
            started = std::move(launch);
            if (fail_launch) return core::Error::internal("快速首屏测试失败");
            return std::static_pointer_cast<FirstSurfaceControl>(surface);
        };
        return context;
    }
};

TEST(CaptureRun, FirstSurfaceThenCaptureWindowTakesTheSession) {
    Fixture fixture;
    fixture.surface = std::make_shared<StandInSurface>(FirstSurfaceEnding{});
    ASSERT_TRUE(run_capture_session({true, false, CaptureRunMode::Normal, 0}, fixture.context()));
    ASSERT_TRUE(fixture.started);
    // This ties the test to a desktop 1920 pixels wide.
    EXPECT_EQ(fixture.started->desktop.width, 1920u);
    ASSERT_TRUE(fixture.started->initial_selection) << "a screen capture starts on the screen";
    EXPECT_TRUE(fixture.window.ran);
    EXPECT_TRUE(fixture.window.claimed);
    EXPECT_TRUE(fixture.window.had_surface);
    EXPECT_GE(fixture.window.screens, 1u);
    EXPECT_EQ(fixture.window.backend, "gdi");
    EXPECT_EQ(fixture.window.quick_source, 2) << "the default action captures the screen";
    EXPECT_EQ(fixture.surface->closes.load(), 1);
    // Once claimed, the surface can no longer give the session back.
    EXPECT_FALSE(fixture.started->close_startup_signal());
    auto again = acquire_capture_session(fixture.runtime.path());
    // The result has two levels: an error if the attempt itself failed, and a null pointer if the
    // session is held by someone else. Both are checked before the lock counts as free.
    ASSERT_TRUE(again);
    EXPECT_NE(*again, nullptr) << "the session is released after the run";
}

// The window's framework comes up while the freeze still reads the desktop back, that is once a
// first surface shows and before the prepared capture is taken; what no window took is dropped.
TEST(CaptureRun, TheWindowHostPreparesWhileTheFirstSurfaceShows) {
    struct Case {
        const char* name;
        bool fail_launch;
        std::optional<std::string> serial;
        std::vector<std::string> calls;
    };
    // A prepared window is paired with a discard even after it ran. In the other two cases nothing
    // was prepared, so neither call may appear.
    const Case cases[] = {
        {"first surface shown", false, std::nullopt, {"prepare", "run", "discard"}},
        {"no first surface", true, std::nullopt, {"run"}},
        {"freeze finished first", false, "1", {"run"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture;
        fixture.surface = std::make_shared<StandInSurface>(FirstSurfaceEnding{});
        fixture.fail_launch = c.fail_launch;
        auto context = fixture.context();
        if (c.serial) context.startup_serial = *c.serial;
        ASSERT_TRUE(run_capture_session({}, context));
        EXPECT_EQ(fixture.window.calls, c.calls);
    }
}

TEST(CaptureRun, CancelOnTheFirstSurfaceEndsTheRunWithoutAWindow) {
    // The cancel has to work alike on each path. "gated" is only a label for leaving
    // startup_serial at its default, as the condition below shows.
    for (const char* serial : {"1", "0", "gated"}) {
        Fixture fixture;
        fixture.surface = std::make_shared<StandInSurface>(FirstSurfaceEnding{true, false});
        auto context = fixture.context();
        if (std::string(serial) != "gated") context.startup_serial = serial;
        ASSERT_TRUE(run_capture_session({}, context)) << serial;
        EXPECT_FALSE(fixture.window.ran) << serial;
        // A surface that has already ended is still closed, exactly once.
        EXPECT_EQ(fixture.surface->closes.load(), 1) << serial;
    }
}

TEST(CaptureRun, FailedFirstSurfaceIsNotFatalAndWindowErrorsEndTheRun) {
    Fixture fixture;
    fixture.fail_launch = true;
    fixture.window.error = "截图窗口激活失败";
    // The two failures are treated differently: the launch error is dropped and the window opens
    // without a surface, whereas the window's text becomes the error of the run.
    auto ran = run_capture_session({}, fixture.context());
    EXPECT_TRUE(fixture.window.ran);
    EXPECT_FALSE(fixture.window.had_surface);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().message().zh, "截图窗口激活失败");
}

TEST(CaptureRun, HeldSessionSucceedsQuietlyButFailsASelfTest) {
    Fixture fixture;
    fixture.surface = std::make_shared<StandInSurface>(FirstSurfaceEnding{});
    // The lock stays in this variable until the end of the test, so both runs below find the
    // session taken.
    auto held = acquire_capture_session(fixture.runtime.path());
    ASSERT_TRUE(held && *held);
    EXPECT_TRUE(run_capture_session({}, fixture.context()));
    auto self_test = run_capture_session({false, false, CaptureRunMode::RotationSmoke, 0}, fixture.context());
    ASSERT_FALSE(self_test);
    EXPECT_EQ(self_test.error().message().zh, kSessionBusyText);
    EXPECT_FALSE(fixture.window.ran);
    // The busy session is noticed before a launch is attempted, so no surface appears on the
    // screen.
    EXPECT_FALSE(fixture.started);
}

// Without a capture window the first surface is the capture; a stop of the standby instance
// (its resident ended) closes it instead of leaving the process behind.
TEST(CaptureRun, StandbyStopEndsACaptureHeldOnlyByTheFirstSurface) {
    Fixture fixture;
    // This surface does not end by itself; with no window either, the stop from the standby hooks
    // is what ends the run.
    fixture.surface = std::make_shared<StandInSurface>(FirstSurfaceEnding{}, false);
    StoppingStandby standby;
    auto context = fixture.context();
    context.window_host = nullptr;
    context.services.standby = &standby;
    auto ran = run_capture_session({}, context);
    ASSERT_FALSE(ran);
    EXPECT_TRUE(is_standby_cancelled(ran.error()));
    EXPECT_EQ(fixture.surface->closes.load(), 1);
    EXPECT_EQ(standby.flushes, 1) << "the wake-up record is written once the surface is up";
}

TEST(CaptureRun, SurfaceOffMeansNoFirstSurface) {
    Fixture fixture;
    // A working surface is supplied all the same, so an empty started proves that the setting
    // prevented the launch.
    fixture.surface = std::make_shared<StandInSurface>(FirstSurfaceEnding{});
    auto context = fixture.context();
    context.startup_surface = "0";
    ASSERT_TRUE(run_capture_session({false, true, CaptureRunMode::Normal, 0}, context));
    EXPECT_FALSE(fixture.started);
    EXPECT_TRUE(fixture.window.ran);
    // The second request flag asks for all screens, which is source 3.
    EXPECT_EQ(fixture.window.quick_source, 3);
}

}  // namespace
}  // namespace brivanta::capture
