// A pin locked or unlocked by a control request from elsewhere: locking always stops the drawing
// input, unlocking brings it back only in annotation mode with the annotations shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "pin_window/in_process_pin_fixture.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_view.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/display_fixture.hpp"

namespace brivanta::pin_window {
namespace {

class PinLockInputTest : public ui::testing::UiDisplayTest {};

// Drives a live pin through control requests and reads after each one whether it takes drawing
// input. The request and the pin must share the same places, or the request would not find the
// pin.
TEST_F(PinLockInputTest, ControlLockAndUnlockSetTheDrawingInput) {
    brivanta::testing::TempDataDir data;
    const pin::PinControlPlaces places{data.path(), data.path() / "runtime"};
    testing::install_test_pin_context(*app_, places);
    auto opened = testing::open_grey_pin(*app_, 80, 60, 120, 120);
    ASSERT_TRUE(opened) << opened.error().message().zh;
    const ui::WindowHandle pin = *opened;
    std::string id;
    // A request needs the pin's id, which is read from the saved workspace. The wait ends once
    // exactly one pin is stored with its image file and its live state is no longer busy; the id
    // is filled in on the way.
    ASSERT_TRUE(wait_until([&] {
        auto workspace = pin::open_and_load_pin_workspace(pin::pin_workspace_root(places.data_dir));
        if (!workspace || workspace->pins.size() != 1 || !workspace->pins.front().image_file) return false;
        id = workspace->pins.front().id;
        auto live = pin::read_live_pin(places, id);
        return live && !live->flags.busy;
    }));

    // The request waits for the pin's answer, which this thread's event loop gives.
    auto control = [&](pin::PinControlAction action) {
        auto sent = std::async(std::launch::async, [&] { return pin::send_pin_control_request(places, id, action); });
        // Polling with a zero wait keeps this thread's event loop turning while the request is
        // under way. Calling the request directly here would block the loop that has to answer it.
        EXPECT_TRUE(wait_until([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        auto result = sent.get();
        ASSERT_TRUE(result) << result.error().message().zh;
        EXPECT_EQ(*result, pin::PinControlResult::done);
    };
    // Sets the two conditions that unlocking depends on, annotation mode and shown annotations,
    // directly on the view and without a request.
    auto set_up = [&](bool annotating, bool shown) {
        (void)app_->update_root<PinView>(pin, [&](PinView& view, ui::Window&) {
            EXPECT_TRUE(view.set_annotation_mode(annotating));
            view.annotations().set_shown(shown);
        });
    };
    // A pin that can't be reached counts as taking no input, so a case expecting input fails
    // instead of passing by accident.
    auto takes_input = [&] {
        return app_->update_root<PinView>(pin, [](PinView& view, ui::Window&) { return pin_annotation_takes_input(view); })
            .value_or(false);
    };

    struct Case {
        const char* what;
        bool annotating, shown;
        pin::PinControlAction action;
        bool input;
    };
    // The first two cases differ only in the final request. The second locks a pin that is already
    // locked, which must still answer "done" and leave the input off.
    const Case cases[] = {
        {"unlocked while drawing", true, true, pin::PinControlAction::unlock, true},
        {"locked while drawing", true, true, pin::PinControlAction::lock, false},
        {"unlocked outside annotation mode", false, true, pin::PinControlAction::unlock, false},
        {"unlocked with the annotations hidden", true, false, pin::PinControlAction::unlock, false},
    };
    // Each case: the state set up on an unlocked pin, a lock, then the request.
    for (const auto& c : cases) {
        // A case may leave the pin locked, as the second one does, so each starts by unlocking
        // before its state is set up.
        control(pin::PinControlAction::unlock);
        set_up(c.annotating, c.shown);
        control(pin::PinControlAction::lock);
        // The lock in between is checked on its own: otherwise the first case could pass with
        // input that had never stopped.
        EXPECT_FALSE(takes_input()) << c.what;
        control(c.action);
        EXPECT_EQ(takes_input(), c.input) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
