/*
 * Feeds key events to a view over a known pixel pattern and checks what the magnifier makes of
 * them. C copies the hovered colour as text, P flips the relative-coordinates flag, and a copy
 * that can't be made leaves a status message and no text. The view carries the pointer, the flags
 * and the message, while the recording host keeps what was copied. The key tests sample the
 * modifiers first, so that a Shift press counts as a change from that sample.
 */
#include <gtest/gtest.h>

#include <limits>

#include "capture_view/capture_keyboard.hpp"
#include "capture_view/magnifier_keys.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_channel;

// The name fills both text fields of the event, and repeat marks a press as auto-repeat of a held
// key.
ui::KeyDownEvent key(const char* name, bool shift = false, bool repeat = false) {
    ui::KeyDownEvent event{name, name, {}, repeat};
    event.modifiers.shift = shift;
    return event;
}

// The pattern pixel at (73, 29) on the second screen: red, green and blue from its channels.
const std::string kRgb = "rgb(" + std::to_string(pattern_channel(73, 29, 2)) + ", " +
                         std::to_string(pattern_channel(73, 29, 1)) + ", " + std::to_string(pattern_channel(73, 29, 0)) + ")";

TEST(MagnifierKeys, CCopiesTheColourInTheFormatShiftChose) {
    auto view = testing::pattern_view();
    view.pointer.move_to({73, 29});
    testing::RecordingHost host;
    sample_hover_modifier_keys(view);  // the frame before the keys
    // Only the change from released to held reports true and switches the format; the release on
    // the next line reports false, so C still copies in the rgb form.
    EXPECT_TRUE(hover_modifiers_changed(view, true));
    EXPECT_FALSE(hover_modifiers_changed(view, false));  // letting go keeps the format
    EXPECT_TRUE(capture_view_key_down(view, key("c"), host).consumed);
    EXPECT_EQ(host.pointer_syncs, 1);
    ASSERT_TRUE(host.copied_text);
    EXPECT_EQ(*host.copied_text, kRgb);
    EXPECT_EQ(view.output.status_message(), "已复制颜色 " + kRgb);
    // A held C copies once.
    host.copied_text.reset();
    // The repeat is still consumed, so the key stays taken while held. The text was reset above
    // because a leftover copy would look like a second one.
    EXPECT_TRUE(capture_view_key_down(view, key("c", false, true), host).consumed);
    EXPECT_FALSE(host.copied_text);
}

TEST(MagnifierKeys, PSwitchesTheCoordinatesInsteadOfPickingATool) {
    auto view = testing::pattern_view();
    testing::RecordingHost host;
    sample_hover_modifier_keys(view);
    const auto tool = view.editing.editor().tool;
    const auto pressed = capture_view_key_down(view, key("p"), host);
    EXPECT_TRUE(pressed.consumed && pressed.redraw);
    EXPECT_TRUE(view.hover_keys.relative_coordinates);
    EXPECT_EQ(view.editing.editor().tool, tool);
    // Auto-repeat and the release switch nothing; the next press switches back.
    const auto repeated = capture_view_key_down(view, key("p", false, true), host);
    EXPECT_TRUE(repeated.consumed && !repeated.redraw);
    capture_view_key_up(view, {"p", {}});
    EXPECT_TRUE(view.hover_keys.relative_coordinates);
    // Shift is held for this press and P still flips the flag, from true back to false.
    capture_view_key_down(view, key("p", true), host);
    EXPECT_FALSE(view.hover_keys.relative_coordinates);
}

TEST(MagnifierKeys, CopyFailsWithoutASampleOrAPosition) {
    struct Case {
        const char* what;
        void (*set_up)(CaptureView&, testing::RecordingHost&);
        std::string status;
    };
    const std::string unavailable = "当前放大镜取色不可用", invalid = "当前取色坐标无效";
    // Each case breaks one thing in a view that could otherwise copy. The canvas is 100 pixels
    // wide, so x = 100 is the first column past its right edge.
    const Case cases[] = {
        {"the system pointer off the canvas", [](CaptureView&, testing::RecordingHost& h) { h.pointer_on_canvas = false; },
         unavailable},
        {"the pointer pixel off the canvas", [](CaptureView& v, testing::RecordingHost&) { v.pointer.move_to({100, 5}); },
         unavailable},
        {"the magnifier switched off", [](CaptureView& v, testing::RecordingHost&) { v.switches.set_magnifier(false); },
         unavailable},
        {"a popup open", [](CaptureView& v, testing::RecordingHost&) { v.popup.show(PopupKind::Tools); }, unavailable},
        {"the desktop position past the coordinate range",
         [](CaptureView& v, testing::RecordingHost&) { testing::move_desktop(v, {std::numeric_limits<std::int32_t>::max() - 5, 0}); },
         invalid},
    };
    for (const auto& c : cases) {
        auto view = testing::pattern_view();
        // The x of 7 matters to the last case: with the desktop at the 32-bit maximum minus 5, the
        // position is 2 past the maximum.
        view.pointer.move_to({7, 3});
        testing::RecordingHost host;
        c.set_up(view, host);
        copy_magnifier_colour(view, host);
        EXPECT_EQ(view.output.status_message(), c.status) << c.what;
        EXPECT_FALSE(host.copied_text) << c.what;
    }
}

}  // namespace
}  // namespace brivanta::capture_view
