/*
 * Draws a QR code onto a canvas, opens a capture window over it with a quick action set, and
 * checks that the recording clipboard receives the code's exact text and that the window then
 * closes by itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture_window_display_fixture.hpp"
#include "pin_window/recording_clipboard.hpp"
#include "selftest/qr_fixture.hpp"

namespace brivanta::capture_window {
namespace {

// "QR → copy" started with the capture: the window reads the selected code on its own worker and
// hands the exact payload to the clipboard, then the capture ends.
class QuickCodeCopy : public testing::CaptureWindowDisplayTest {};

TEST_F(QuickCodeCopy, TheSelectedCodesPayloadReachesTheClipboard) {
    for (const std::string payload : {"https://example.org/quick?copy=1", "扫码复制：中文内容"}) {
        SCOPED_TRACE(payload);
        auto canvas = plain_canvas();
        selftest::paint_text_lines(*canvas, 9);
        selftest::draw_qr(*canvas, payload, 300, 200, 4);
        // A fresh clipboard starts each round empty, so comparing with a one-element list also
        // rejects a second copy recorded by then or a text left from the round before.
        pin_window::RecordingClipboard clipboard;
        CaptureWindowServices services;
        services.resident_clipboard = &clipboard;
        ui::Window& window = open_capture_window(canvas, image::PixelRect{260, 160, 260, 260}, services,
                                                 [](capture_view::CaptureViewInput& input) {
                                                     settings::QuickActionRecipe recipe;
                                                     recipe.steps = {6, 0, 0};
                                                     input.quick_action = recipe;
                                                 });
        window.refresh();
        ASSERT_TRUE(wait_until([&] { return !clipboard.texts().empty(); })) << view().output.status_message();
        EXPECT_EQ(clipboard.texts(), std::vector<std::string>{payload});
        // The services point at this round's local clipboard, so the window has to be gone before
        // the loop body ends and destroys it.
        ASSERT_TRUE(wait_until([&] { return app_->window(handle_) == nullptr; }));
    }
}

}  // namespace
}  // namespace brivanta::capture_window
