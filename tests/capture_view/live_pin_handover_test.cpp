#include <gtest/gtest.h>

#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/live_pin_handover.hpp"
#include "support/temp_data_dir.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;
using testing::RecordingHost;
using testing::shows_pattern;

// The fixture's desktop origin is (-60, 10): canvas (x, y) is global (x - 60, y + 10).
platform::TopLevelWindow window(platform::NativeWindow id, platform::PhysicalRect rect) {
    platform::TopLevelWindow w;
    w.id = id;
    w.rect = rect;
    w.pid = static_cast<std::int32_t>(id) + 100;
    w.client_id = id << 21;
    w.visible = true;
    return w;
}

TEST(LivePinHandover, FindsTheTopmostWindowUnderTheSelectionCentre) {
    auto view = pattern_view();
    // Topmost first: a small window over part of a large one; an empty one is never a source.
    view.session.set_window_list({window(7, {-40, 15, 0, 0}), window(3, {-40, 15, 20, 10}), window(5, {-60, 10, 100, 40})});
    struct Case {
        PixelRect area;
        std::optional<std::uint32_t> found;
    };
    const Case cases[] = {
        {{10, 0, 20, 20}, 3},   // centre (20, 10) = global (-40, 20): inside window 3
        {{44, 0, 10, 20}, 5},   // centre (49, 10) = global (-11, 20): right of window 3, inside 5
        {{39, 12, 2, 2}, 5},    // centre (40, 13) = global (-20, 23): window 3's right edge is exclusive
        {{38, 12, 2, 2}, 3},    // centre (39, 13) = global (-21, 23): window 3's last column
        {{20, 14, 2, 2}, 5},    // centre (21, 15) = global (-39, 25): window 3's bottom edge is exclusive
        {{90, 30, 30, 30}, std::nullopt},  // centre (105, 45) = global (45, 55): below and right of all
    };
    for (const auto& c : cases) {
        const auto source = live_pin_source_at(view, c.area);
        ASSERT_EQ(source.has_value(), c.found.has_value()) << c.area.x << "," << c.area.y;
        if (source) {
            EXPECT_EQ(source->window, *c.found) << c.area.x << "," << c.area.y;
        }
    }
    const auto top = live_pin_source_at(view, {10, 0, 20, 20});
    ASSERT_TRUE(top);
    EXPECT_EQ(top->process_id, 103);
    EXPECT_EQ(top->thread_id, 3u << 21);
    EXPECT_EQ(top->rect, (core::DesktopRect{-40, 15, 20, 10}));
}

TEST(LivePinHandover, OpensTheLivePinWithTheFrozenSelectionAndEndsTheCapture) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{50, 5, 30, 20});
    view.session.hold(testing::held_session(folder.path()));
    view.session.set_window_list({window(9, {-20, 10, 60, 40})});
    RecordingHost host;
    start_live_window_pin(view, {0x1234, 10, 11}, host);
    ASSERT_EQ(host.live_pins.size(), 1u);
    const auto& start = host.live_pins[0];
    EXPECT_EQ(start.source.window, 9u);
    EXPECT_EQ(start.selection, (core::DesktopRect{-10, 15, 30, 20}));
    // Spanning both frozen screens (the boundary lies at canvas x 60).
    EXPECT_TRUE(shows_pattern(start.frozen, {50, 5, 30, 20}));
    EXPECT_TRUE(host.pins.empty());
    EXPECT_EQ(host.closed, 1);
    EXPECT_TRUE(view.session.closing());
    EXPECT_TRUE(view.session.lock()->released());
}

TEST(LivePinHandover, WithoutASourceWindowTheCaptureBecomesAnOrdinaryPin) {
    auto view = pattern_view(PixelRect{10, 10, 20, 10});
    view.session.set_window_list({window(4, {30, 10, 10, 10})});  // nowhere near the centre
    RecordingHost host;
    start_live_window_pin(view, {0x1234, 10, 11}, host);
    EXPECT_TRUE(host.live_pins.empty());
    ASSERT_EQ(host.pins.size(), 1u);
    EXPECT_EQ(host.pins[0].content.area, (core::DesktopRect{-50, 20, 20, 10}));
    EXPECT_EQ(view.output.status_message(), "选区未匹配到源窗口，已转普通贴图");
    EXPECT_EQ(host.closed, 0);  // the capture stays until the pin reports its first show
}

TEST(LivePinHandover, AFailedLivePinKeepsTheCaptureWithTheReason) {
    brivanta::testing::TempDataDir folder;
    auto view = pattern_view(PixelRect{10, 10, 20, 10});
    view.session.hold(testing::held_session(folder.path()));
    view.session.set_window_list({window(4, {-60, 10, 100, 40})});
    RecordingHost host;
    host.live_pin_error = core::Error::unavailable({"源窗口当前不可用", "Source window unavailable"});
    start_live_window_pin(view, {0x1234, 10, 11}, host);
    EXPECT_EQ(host.live_pins.size(), 1u);
    EXPECT_EQ(view.output.status_message(), "实时贴图创建失败：源窗口当前不可用，截图已保留");
    EXPECT_EQ(host.closed, 0);
    EXPECT_FALSE(view.session.closing());
    EXPECT_FALSE(view.session.lock()->released());

    // Busy or without a selection, the command does nothing at all.
    view.jobs.start_save();
    start_live_window_pin(view, {0x1234, 10, 11}, host);
    EXPECT_EQ(host.live_pins.size(), 1u);
    auto empty = pattern_view();
    empty.session.set_window_list(view.session.window_list());
    start_live_window_pin(empty, {0x1234, 10, 11}, host);
    EXPECT_EQ(host.live_pins.size(), 1u);
    EXPECT_TRUE(host.pins.empty());
}

TEST(LivePinHandover, ShiftTAndTheWindowPinActionReachTheHost) {
    auto view = pattern_view(PixelRect{10, 10, 20, 10});
    RecordingHost host;
    capture_view_key_down(view, {"t", "", ui::Modifiers{.shift = true}, false}, host);
    EXPECT_EQ(host.live_pin_commands, 1);
    dispatch_capture_action(view, {CaptureActionKind::LiveWindowPin}, host);
    EXPECT_EQ(host.live_pin_commands, 2);
    capture_view_key_down(view, {"t", "", ui::Modifiers{.control = true, .shift = true}, false}, host);
    EXPECT_EQ(host.live_pin_commands, 2);
}

}  // namespace
}  // namespace brivanta::capture_view
