// The pin status probes read a real pin window: while its close waits on a workspace held by
// someone else they answer no, and once the close failed they see the failure it shows.
#include <gtest/gtest.h>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_opener.hpp"
#include "pin_window/pin_record_sync.hpp"
#include "pin_window/pin_view.hpp"
#include "selftest/status_probes.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::selftest {
namespace {

// Adds nothing to the display fixture, which supplies app_ and wait_until; it only gives these
// tests a suite name of their own.
class PinSaveStatusTest : public ui::testing::UiDisplayTest {};

TEST_F(PinSaveStatusTest, AFailedCloseIsSeenOnceNoSaveIsInFlight) {
    testing::TempDataDir data;
    const auto root = pin::pin_workspace_root(data.path());
    // The context has to be global before the pin opens. Its workspace root is the same path the
    // test locks below, so test and window contend for one lock.
    pin_window::PinContext context;
    context.data_dir = data.path();
    context.workspace_root = root;
    context.runtime_dir = data.path() / "runtime";
    app_->set_global(std::move(context));

    image::BgraImage image;
    image.width = 40;
    image.height = 30;
    image.pixels.assign(40 * 30 * 4, 200);
    pin_window::PinOpenRequest request;
    request.image = std::make_shared<const image::BgraImage>(std::move(image));
    request.x = 100;
    request.y = 100;
    auto opened = pin_window::open_raster_pin(*app_, std::move(request));
    ASSERT_TRUE(opened) << opened.error().message().zh;
    const ui::WindowHandle pin = *opened;
    // Registered, and no save under way.
    ASSERT_TRUE(wait_until([&] {
        // An empty status means no pin could be read. Waiting for a bound workspace with no save
        // running ensures that the in-flight flag seen later belongs to the close and not to the
        // opening.
        const auto status = read_pin_save_status(*app_, pin);
        return status && status->workspace_bound && !status->workspace_save_in_flight;
    }));
    EXPECT_FALSE(workspace_save_failed_shown(*read_pin_save_status(*app_, pin)));

    {
        // Held until the end of this block. The close needs the same lock, so it cannot finish
        // while the block runs.
        auto held = pin::lock_pin_workspace(root);
        ASSERT_TRUE(held) << held.error().message().zh;
        ASSERT_TRUE(app_->update_root<pin_window::PinView>(pin, [](pin_window::PinView& view, ui::Window& window) {
            pin_window::request_pin_close(view, window);
        }));
        // Read straight after the request, without waiting: both flags must already be up when the
        // request returns, and neither probe may report a failure yet.
        const auto closing = read_pin_save_status(*app_, pin);
        ASSERT_TRUE(closing);
        EXPECT_TRUE(closing->workspace_save_in_flight);
        EXPECT_TRUE(closing->output_in_progress);
        EXPECT_FALSE(workspace_save_failed_shown(*closing));
        EXPECT_FALSE(workspace_save_failed_shown_after_output(*closing));

        // Waits with the lock still held, so the close can only end in failure; releasing it
        // earlier could let the save succeed and the failure would not appear.
        ASSERT_TRUE(wait_until([&] {
            const auto status = read_pin_save_status(*app_, pin);
            return status && workspace_save_failed_shown(*status);
        }));
    }
    // Read again after the lock is released: the failure text and the window must outlast the
    // cause of the failure.
    const auto failed = read_pin_save_status(*app_, pin);
    ASSERT_TRUE(failed) << "the window is kept";
    EXPECT_TRUE(workspace_save_failed_shown_after_output(*failed));
    // The expected ending includes the blank after the full stop, so trimming the status text
    // would break this check.
    EXPECT_TRUE(failed->status.zh.ends_with("；窗口保留，可重试关闭。 ")) << failed->status.zh;
    EXPECT_TRUE(failed->status.en.starts_with("Workspace save failed: ")) << failed->status.en;

    // With the workspace free again, closing again succeeds and the probes see no pin.
    ASSERT_TRUE(app_->update_root<pin_window::PinView>(pin, [](pin_window::PinView& view, ui::Window& window) {
        pin_window::request_pin_close(view, window);
    }));
    // An empty status is how the probe tells that the window is gone.
    EXPECT_TRUE(wait_until([&] { return !read_pin_save_status(*app_, pin); }));
}

}  // namespace
}  // namespace brivanta::selftest
