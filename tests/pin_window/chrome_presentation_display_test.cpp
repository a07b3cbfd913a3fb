// A chrome window comes on screen only once a frame of its target size is on screen; one whose
// frame never comes stays hidden after 2 s and says so.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "pin_window/chrome/chrome_presentation.hpp"
#include "pin_window/pin_title_strip.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::pin_window {
namespace {

// Both tests start from the same hidden window and drive it through present_chrome_window, using
// app_ and wait_until from the base fixture.
class ChromePresentationTest : public ui::testing::UiDisplayTest {
protected:
    // Not yet shown, elsewhere and of another size than its target.
    ui::Window& hidden_window() {
        ui::WindowOptions options;
        // Position and size both differ from the {300, 200, 240, 160} target, so matching bounds
        // later prove the window was moved and resized.
        options.bounds = {50, 60, 200, 120};
        options.frameless = true;
        options.show = false;
        options.focusable = false;
        auto handle = app_->open_window(options, [](ui::Window&) {
            return std::make_shared<ui::testing::LambdaView>([](ui::Window&) { return ui::div().w(ui::Length::full()); });
        });
        EXPECT_TRUE(handle);
        return *app_->window(*handle);
    }
};

TEST_F(ChromePresentationTest, ShowsOnceAFrameOfTheTargetIsOnScreen) {
    ui::Window& window = hidden_window();
    // Empty until done runs, which lets wait_until tell "no answer yet" from a result that holds
    // an error.
    std::optional<core::Result<void>> outcome;
    ChromePresentation request;
    request.window = window.handle();
    request.target = {300, 200, 240, 160};
    request.done = [&](core::Result<void> result) { outcome = std::move(result); };
    ui::Task task = present_chrome_window(*app_, std::move(request));
    ASSERT_TRUE(wait_until([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
    EXPECT_TRUE(window.is_visible());
    EXPECT_EQ(window.physical_bounds(), (platform::PhysicalRect{300, 200, 240, 160}));
    // Alpha is checked apart from visibility, since a window can count as visible while still
    // fully transparent.
    EXPECT_EQ(pin_window_alpha(window.native_window()), 255);
}

TEST_F(ChromePresentationTest, AFrameThatNeverComesLeavesTheWindowHidden) {
    ui::Window& window = hidden_window();
    std::optional<core::Result<void>> outcome;
    std::optional<PresentedFrameFacts> reported;
    ChromePresentation request;
    request.window = window.handle();
    request.target = {300, 200, 240, 160};
    // Denying that the content was painted keeps any frame from being accepted, which forces the
    // timeout path.
    request.content_painted = [] { return false; };
    request.timed_out = [&](const PresentedFrameFacts& facts) { reported = facts; };
    request.timeout_error = core::BilingualText::untranslated("贴图菜单未获得正确尺寸的新首帧");
    request.done = [&](core::Result<void> result) { outcome = std::move(result); };
    ui::Task task = present_chrome_window(*app_, std::move(request));
    // The wait of 5000 exceeds the 2 s limit, so the request's own timeout ends it first.
    ASSERT_TRUE(wait_until([&] { return outcome.has_value(); }, 5000));
    ASSERT_FALSE(*outcome);
    EXPECT_EQ(outcome->error().message().zh, "贴图菜单未获得正确尺寸的新首帧");
    // Read without waiting: timed_out must have run by the time done is seen.
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->target, (core::DesktopRect{300, 200, 240, 160}));
    // Polled, because hiding may take effect after done has reported the error.
    EXPECT_TRUE(wait_until([&] { return !window.is_visible(); }));
}

}  // namespace
}  // namespace brivanta::pin_window
