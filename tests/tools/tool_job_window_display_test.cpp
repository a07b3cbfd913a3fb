/*
 * Runs a job window under the display fixture with a job that only waits for its cancel token. A
 * posted Enter key starts the job, and two atomic flags shared through the fixture tell the test
 * how far it got. One test asks the view to close while the job runs, the other closes the window
 * without asking; both must end in the job seeing its cancellation.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../ui/display_fixture.hpp"
#include "support/language_scope.hpp"
#include "tools/tool_job_window.hpp"

namespace brivanta::tools {
namespace {

// The job writes to this fixture's flags, so a test that starts it must not end before
// `saw_cancel` is set. After that write the job no longer touches the fixture.
class ToolJobWindowTest : public ui::testing::UiDisplayTest {
protected:
    // A job that runs until its token is set and says how it ended.
    ui::WindowHandle open_waiting_job() {
        ToolJob job{"Collage", {}, [this](const core::CancelToken& cancel) -> core::Result<core::BilingualText> {
                        started = true;
                        while (!cancel.is_cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        // Reached only once the token is set, so a true value proves cancellation
                        // and not just an ended job.
                        saw_cancel = true;
                        return core::Error::cancelled();
                    }};
        auto opened = open_tool_job_window(*app_, {"collage", "Collage", {800, 600}, {640, 480}}, std::move(job));
        EXPECT_TRUE(opened) << opened.error().message().en;
        return *opened;
    }
    // The window must still be open, as its pointer is dereferenced; a root of another type throws
    // `std::bad_cast`.
    ToolView& view(ui::WindowHandle handle) { return dynamic_cast<ToolView&>(app_->window(handle)->root()); }

    ::brivanta::testing::LanguageScope english_{settings::UiLanguage::english};
    // Atomic because the job sets the flags while the test's own thread polls them.
    std::atomic<bool> started = false;
    std::atomic<bool> saw_cancel = false;
};

TEST_F(ToolJobWindowTest, ACloseDuringTheJobCancelsItAndTheWindowGoesWhenItReturns) {
    const auto handle = open_waiting_job();
    // Input is posted only after the window has presented a frame.
    ASSERT_TRUE(wait_until([&] { return app_->window(handle) && app_->window(handle)->present_serial() > 0; }));
    app_->window(handle)->post_input(ui::KeyDownEvent{"enter", "", {}, false}, 7);
    ASSERT_TRUE(wait_until([&] { return started.load(); }));
    EXPECT_FALSE(view(handle).tool_idle());

    // False means the window may not go yet. The same call also sets the token, as nothing else
    // here cancels the job.
    EXPECT_FALSE(view(handle).tool_close_requested(*app_->window(handle)));
    // The job's answer closes the window; until then it says why it stays.
    ASSERT_TRUE(wait_until([&] { return app_->window(handle) == nullptr || shows_text(handle, "Cancelling and closing…"); }));
    EXPECT_TRUE(wait_until([&] { return app_->window(handle) == nullptr; }));
    // Needs no wait: the job sets the flag before it returns, and the window stays until then.
    EXPECT_TRUE(saw_cancel);
}

TEST_F(ToolJobWindowTest, AnIdleWindowClosesAtOnceAndADestroyedViewCancelsItsJob) {
    const auto idle = open_waiting_job();
    ASSERT_TRUE(wait_until([&] { return app_->window(idle) && app_->window(idle)->present_serial() > 0; }));
    EXPECT_TRUE(view(idle).tool_close_requested(*app_->window(idle)));
    // Opening the window does not run the job; it also leaves the flag clear for the second half.
    EXPECT_FALSE(started);

    const auto running = open_waiting_job();
    ASSERT_TRUE(wait_until([&] { return app_->window(running) && app_->window(running)->present_serial() > 0; }));
    app_->window(running)->post_input(ui::KeyDownEvent{"enter", "", {}, false}, 7);
    ASSERT_TRUE(wait_until([&] { return started.load(); }));
    // Closed without asking the view: its job is stopped all the same.
    ASSERT_TRUE(app_->close_window(running));
    // Polled, because the job may still be in its 5 ms sleep when the close returns.
    EXPECT_TRUE(wait_until([&] { return saw_cancel.load(); }));
}

}  // namespace
}  // namespace brivanta::tools
