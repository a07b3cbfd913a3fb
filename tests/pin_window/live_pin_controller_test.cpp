/*
 * Drives a live pin's controller through events and refreshes against a fake source, window and
 * record, so no display server is needed. A test sets the source's state or the pointer, sends an
 * event or calls refresh, then looks at the controller and at what the fakes noted down. The fakes
 * are shared with the controller by reference, so a change to them takes effect at its next call.
 * Half of the tests cover input, the others the menu and when pixels are read again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pin_window/live/live_pin_controller.hpp"
#include "pin_window/live_source_fixture.hpp"

namespace brivanta::pin_window {
namespace {

// A source whose state the test sets directly. Readers keep a reference to this object, so the
// counters carry on when one reader is dropped and another opened; the fake must outlive its
// readers.
struct FakeSource : LiveWindowSystem {
    LiveSourceState state;
    bool damaged = true;
    int reads = 0;
    int damage_takes = 0;
    int descriptor = 7;

    LiveSourceState query(const LivePinSource&) override { return state; }
    core::Result<std::unique_ptr<LiveWindowReader>> open_reader(const LivePinSource&) override {
        struct Reader : LiveWindowReader {
            FakeSource& source;
            explicit Reader(FakeSource& s) : source(s) {}
            core::Result<core::Size<std::uint32_t>> size() override {
                return core::Size<std::uint32_t>{source.state.frame_rect.width, source.state.frame_rect.height};
            }
            core::Result<image::BgraImage> read(const DesktopRect& area) override {
                ++source.reads;
                image::BgraImage image;
                image.width = area.width;
                image.height = area.height;
                // The bytes hold the number of the read, so pictures of successive reads differ.
                image.pixels.assign(static_cast<std::size_t>(area.width) * area.height * 4,
                                    static_cast<std::uint8_t>(source.reads));
                return image;
            }
            bool take_damage() override {
                ++source.damage_takes;
                // Taking the notice clears it: the first call reports true, later ones false until
                // a test sets damaged again.
                return std::exchange(source.damaged, false);
            }
            int change_descriptor() const override { return source.descriptor; }
        };
        return std::unique_ptr<LiveWindowReader>(std::make_unique<Reader>(*this));
    }
};

using testing::FakeWindow;

struct FakeRecord : LivePinRecord {
    std::vector<DesktopRect> saved_rects;
    std::vector<std::uint8_t> saved_opacity;
    std::vector<std::pair<bool, bool>> interactive;
    core::Result<void> save_window(float, std::uint8_t opacity, const DesktopRect& rect) override {
        saved_rects.push_back(rect);
        saved_opacity.push_back(opacity);
        return core::ok();
    }
    core::Result<void> save_interactive(bool locked, bool click_through) override {
        interactive.emplace_back(locked, click_through);
        return core::ok();
    }
};


struct LivePin : ::testing::Test {
    FakeSource source;
    FakeWindow window;
    FakeRecord record;
    // Declared last because it is given references to the three fakes: they are built before it
    // and destroyed after it. The first rectangle is the mirrored part of the source, the second
    // its place on the desktop.
    LivePinController pin{{}, {10, 20, 400, 300}, {110, 100, 400, 300}, 1.0f, source, window, record};
    void SetUp() override { source.state = testing::visible_source(); }
    LivePinOutcome send(LivePinEvent event) {
        const core::Result<LivePinOutcome> outcome = pin.handle(event);
        EXPECT_TRUE(outcome);
        return outcome.value_or(LivePinOutcome::keep);
    }
};

using Kind = LivePinEvent::Kind;

TEST_F(LivePin, DragMovesAndSavesOnRelease) {
    window.pointer_at = {300, 200};
    EXPECT_EQ(send({Kind::left_down, 50, 100}), LivePinOutcome::keep);
    EXPECT_TRUE(window.grabbed);
    window.pointer_at = {250, 240};
    send({Kind::pointer_move});
    // The move event carries no position; the shift is the difference of the two pointer_at
    // values, (-50, +40), which takes (110, 100) to (60, 140). The window begins 26 px higher for
    // the header: 140 - 26 = 114, 300 + 26 = 326.
    EXPECT_EQ(pin.display_rect(), (DesktopRect{60, 140, 400, 300}));
    EXPECT_EQ(window.placed.back(), (DesktopRect{60, 114, 400, 326})) << "the header sits above the picture";
    EXPECT_TRUE(record.saved_rects.empty());
    send({Kind::left_up});
    EXPECT_FALSE(window.grabbed);
    ASSERT_EQ(record.saved_rects.size(), 1u);
    EXPECT_EQ(record.saved_rects[0], (DesktopRect{60, 140, 400, 300}));
}

TEST_F(LivePin, LockedPinDoesNotDragButItsCrossCloses) {
    pin.set_locked(true);
    send({Kind::left_down, 50, 100});
    EXPECT_FALSE(pin.dragging());
    EXPECT_EQ(send({Kind::left_down, 380, 10}), LivePinOutcome::close);
    EXPECT_EQ(send({Kind::left_down, 370, 10}), LivePinOutcome::keep);
}

TEST_F(LivePin, EscapeClosesTheMenuFirst) {
    window.pointer_at = {1900, 1030};
    send({Kind::right_up});
    ASSERT_TRUE(window.menu);
    // Opened down and right of the pointer, the menu would reach x = 2138 and y = 1180. It is
    // moved back to end at 1682 + 238 = 1920 and 890 + 150 = 1040.
    EXPECT_EQ(window.menu_rect, (DesktopRect{1682, 890, 238, 150}));
    EXPECT_EQ(send({Kind::escape}), LivePinOutcome::keep);
    EXPECT_FALSE(window.menu);
    EXPECT_EQ(send({Kind::escape}), LivePinOutcome::close);
}

TEST_F(LivePin, WheelZoomsAboutThePointerAndControlWheelSetsOpacity) {
    window.pointer_at = {210, 160};  // a quarter across, a fifth down
    send({Kind::wheel, 0, 0, 1.0f, false});
    EXPECT_FLOAT_EQ(pin.zoom(), 1.1f);
    // The point under the pointer stays put: a quarter of 440 is 110 and a fifth of 330 is 66, so
    // the corner is (210 - 110, 160 - 66).
    EXPECT_EQ(pin.display_rect(), (DesktopRect{100, 94, 440, 330}));
    send({Kind::middle_down});
    EXPECT_FLOAT_EQ(pin.zoom(), 1.0f);
    EXPECT_EQ(pin.display_rect().width, 400u);

    // A step is worth 16, as the later rise from 32 to 64 for 2.0 shows. Twenty steps down would
    // take off 320, so the opacity stops at its floor of 32.
    for (int k = 0; k < 20; ++k) send({Kind::wheel, 0, 0, -1.0f, true});
    EXPECT_EQ(pin.opacity(), 32);
    EXPECT_EQ(window.opacity, 32);
    send({Kind::wheel, 0, 0, 2.0f, true});
    EXPECT_EQ(pin.opacity(), 64);
    EXPECT_EQ(record.saved_opacity.back(), 64);
}

TEST_F(LivePin, MenuRows) {
    // Rows are 30 px high, so each y here falls 10 px into its row; 160 lies below the fifth and
    // last row and does nothing.
    EXPECT_EQ(send({Kind::menu_left_down, 0, 10}), LivePinOutcome::make_static);
    send({Kind::menu_left_down, 0, 40});
    send({Kind::menu_left_down, 0, 70});
    EXPECT_EQ(window.raised, (std::vector<bool>{false, true}));
    send({Kind::menu_left_down, 0, 100});
    EXPECT_TRUE(window.transparent);
    EXPECT_EQ(record.interactive.back(), (std::pair<bool, bool>{false, true}));
    EXPECT_EQ(send({Kind::menu_left_down, 0, 130}), LivePinOutcome::close);
    EXPECT_EQ(send({Kind::menu_left_down, 0, 160}), LivePinOutcome::keep);

    source.state.status = LiveSourceStatus::closed;
    // No refresh comes between the change of state and this press, so the controller has to ask
    // the source again when the row is pressed.
    send({Kind::menu_left_down, 0, 70});
    EXPECT_EQ(window.raised.size(), 2u) << "a closed source is not brought forward";
}

TEST_F(LivePin, RefreshFollowsTheSource) {
    pin.refresh();
    EXPECT_EQ(pin.status(), LiveSourceStatus::visible);
    ASSERT_EQ(pin.picture().width, 400u);
    EXPECT_EQ(source.reads, 1);
    pin.refresh();
    EXPECT_EQ(source.reads, 1) << "no damage, no read";
    source.damaged = true;
    pin.refresh();
    EXPECT_EQ(source.reads, 2);

    source.state.status = LiveSourceStatus::minimized;
    pin.refresh();
    EXPECT_EQ(pin.status(), LiveSourceStatus::minimized);
    EXPECT_EQ(pin.header_text(), "源窗口已最小化 · 冻结画面");
    // Back, but narrowed so that the mirrored part no longer fits its client area.
    source.state = testing::visible_source();
    // The mirrored part spans x = 10 to 410, which a client area 300 px wide cannot hold.
    source.state.client_size.width = 300;
    source.state.frame_rect.width = 300;
    pin.refresh();
    EXPECT_EQ(pin.status(), LiveSourceStatus::unavailable);
}

// A change reported while the source is minimised is taken at once (nothing waits unread to wake
// the pin again) and still brings a fresh read once the source is back.
TEST_F(LivePin, AChangeTakenWhileMinimisedIsReadOnReturn) {
    EXPECT_EQ(pin.change_descriptor(), -1) << "no reader yet";
    pin.refresh();
    EXPECT_EQ(pin.change_descriptor(), 7) << "the reader's change notices";
    ASSERT_EQ(source.reads, 1);

    source.state.status = LiveSourceStatus::minimized;
    source.damaged = true;
    const int takes = source.damage_takes;
    pin.refresh();
    EXPECT_EQ(source.damage_takes, takes + 1);
    EXPECT_FALSE(source.damaged);
    EXPECT_EQ(source.reads, 1);

    source.state = testing::visible_source();
    // The notice was cleared during the minimised refresh, so take_damage reports nothing new here
    // and the read cannot come from it.
    pin.refresh();
    EXPECT_EQ(source.reads, 2) << "the change seen while minimised";
    pin.refresh();
    EXPECT_EQ(source.reads, 2);

    source.state.status = LiveSourceStatus::closed;
    pin.refresh();
    EXPECT_EQ(pin.change_descriptor(), -1) << "the reader went with the source";
}

}  // namespace
}  // namespace brivanta::pin_window
