#include <gtest/gtest.h>

#include <chrono>
#include <variant>

#include "capture_view/capture_pointer.hpp"
#include "capture_view/first_surface_replay.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using Kind = capture::ReplayInput::Kind;
using Button = capture::ReplayInput::Button;
using testing::pattern_view;
using testing::RecordingHost;

capture::ReplayInput record(Kind kind, Button button = Button::None, std::uint16_t virtual_key = 0) {
    capture::ReplayInput input;
    input.kind = kind;
    input.button = button;
    input.virtual_key = virtual_key;
    if (kind == Kind::KeyDown || kind == Kind::KeyUp) input.keystroke.key = "x";
    return input;
}

// As fresh input does, a replayed right or middle press, a wheel and a key that is not a modifier
// forget the click a double click would pair with; pointer moves, releases and modifier keys keep it.
TEST(FirstSurfaceReplay, InputThatBreaksADoubleClickForgetsTheClickRecords) {
    struct Case {
        const char* name;
        capture::ReplayInput input;
        bool resets;
    };
    const Case cases[] = {
        {"right press", record(Kind::PointerDown, Button::Right), true},
        {"middle press", record(Kind::PointerDown, Button::Middle), true},
        {"wheel", record(Kind::Wheel), true},
        {"X key down", record(Kind::KeyDown, Button::None, 0x58), true},
        {"Escape key up", record(Kind::KeyUp, Button::None, 0x1B), true},
        {"Shift key down", record(Kind::KeyDown, Button::None, 0x10), false},
        {"left Control key up", record(Kind::KeyUp, Button::None, 0xA2), false},
        {"Caps Lock", record(Kind::KeyDown, Button::None, 0x14), false},
        {"pointer move", record(Kind::PointerMove), false},
        {"left release", record(Kind::PointerUp, Button::Left), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replay_resets_click_timers(c.input), c.resets);
        auto view = pattern_view();
        RecordingHost host;
        view.editing.keep_click(annotation::arm_double_click(std::chrono::steady_clock::now(), std::chrono::milliseconds(500),
                                                           {5, 5}, 4, 4));
        replay_first_surface_input(view, c.input, 1.0f, [](const ui::InputEvent&) {}, host);
        EXPECT_EQ(view.editing.previous_click().has_value(), !c.resets);
    }
}

// The surface lost the pointer while the press it queued was held: the area drag that press began
// here ends without an area, and the pointer the window held for it is let go.
TEST(FirstSurfaceReplay, ALostCaptureEndsTheReplayedPress) {
    auto view = pattern_view();
    RecordingHost host;
    capture_view_pointer_down(view, {{10, 5}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_move(view, {40, 25}, false);
    ASSERT_TRUE(view.pointer_press.active());
    ASSERT_FALSE(std::holds_alternative<std::monostate>(view.editing.editor().gesture));
    host.pointer_held = true;
    const int redraws = host.redraws;
    replay_first_surface_input(view, record(Kind::CaptureLost), 1.0f, [](const ui::InputEvent&) { FAIL() << "dispatched"; },
                               host);
    EXPECT_FALSE(view.pointer_press.active());
    EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture));
    EXPECT_FALSE(selection_rect(view));
    EXPECT_EQ(host.pointer_releases, 1);
    EXPECT_GT(host.redraws, redraws);

    // Without a press there is nothing to end.
    replay_first_surface_input(view, record(Kind::CaptureLost), 1.0f, [](const ui::InputEvent&) {}, host);
    EXPECT_EQ(host.pointer_releases, 1);
}

}  // namespace
}  // namespace brivanta::capture_view
