/*
 * Drags the capture area of a live session over a simulated page and checks the status texts and
 * borders that come back. A gesture runs through begin and move to end or cancel. While capturing,
 * the area slides along the scroll axis and end finishes the gesture at once. While paused, move
 * changes the border alone; end asks for the new area, and advance must then be called until the
 * session has checked it.
 */
#include "long_capture/long_area_adjustment.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "long_clip/long_document.hpp"
#include "long_clip/page_desktop.hpp"

namespace brivanta::long_capture {
namespace {

using namespace std::chrono_literals;
using long_clip::AreaHandle;
using long_clip::LongPhase;
using long_clip::LongSnapshot;
using Point = core::Point<std::int32_t>;

constexpr core::DesktopRect kStartArea = long_clip::testing::kPageStartArea;

class AreaAdjustment : public long_clip::testing::PageDesktopCapture {
protected:
    AdjustmentStep begin(AreaHandle handle, Point at) {
        // The number goes up with each begin, so no two gestures of a test share one.
        return adjustment.begin(*session, session->snapshot(), {}, gesture++, at, handle);
    }
    // Refreshes as the panel does until the check says something.
    std::string advance_until_said() {
        // Gives up after 500 rounds and returns an empty text, so a stuck check fails the
        // comparison instead of hanging the test.
        for (int i = 0; i < 500; ++i) {
            const auto step = adjustment.advance(*session, session->snapshot());
            if (step.status) return step.status->en;
            session->wait_for_update(10ms);
        }
        return {};
    }
    LongAreaAdjustment adjustment;
    std::uint64_t gesture = 1;
};

TEST_F(AreaAdjustment, WhileCapturingTheAreaSlidesAlongTheAxisAndEscapeBringsItBack) {
    // Resizing is refused while capturing, and the adjustment stays inactive, so the next begin
    // starts afresh.
    EXPECT_EQ(begin(AreaHandle::BottomRight, {260, 250}).status->en, "Pause to resize the area");
    EXPECT_FALSE(adjustment.active());

    EXPECT_EQ(begin(AreaHandle::Move, {200, 100}).status->en,
              "Drag the area along the scroll direction; the long image keeps stitching · Esc returns");
    const auto moved = adjustment.move(*session, {230, 140});  // sideways motion is ignored
    EXPECT_EQ(moved.border, (core::DesktopRect{100, 90, 160, 200}));
    const auto ended = adjustment.end(*session, {230, 140});
    EXPECT_EQ(ended.status->en, "Area moved; still capturing");
    EXPECT_FALSE(adjustment.active());
    // Stitching takes time after the drag, so the height has to be awaited: 200 rows plus the 40
    // the area moved down.
    ASSERT_TRUE(wait_until([](const LongSnapshot& s) { return s.height == 240; }));
    EXPECT_EQ(composed().pixels, desktop->crop({100, 50, 160, 240})->pixels);

    (void)begin(AreaHandle::Move, {200, 100});
    (void)adjustment.move(*session, {200, 120});
    // The second drag had gone 20 further down; cancel returns to where this drag began, y 90, not
    // to the start area at y 50.
    const auto back = adjustment.cancel(*session, session->snapshot());
    EXPECT_EQ(back.status->en, "Area returned; still capturing");
    EXPECT_EQ(back.border, (core::DesktopRect{100, 90, 160, 200}));
}

TEST_F(AreaAdjustment, APausedDragIsCheckedByTheSessionWhenItEnds) {
    pause();
    EXPECT_EQ(begin(AreaHandle::Move, {200, 100}).status->en, "Adjusting area · release to confirm, Esc cancels");
    const auto moved = adjustment.move(*session, {230, 350});
    EXPECT_EQ(moved.status->en, "Adjusting area 160 × 200 · release to confirm, Esc cancels");
    // While paused both axes count: 30 right and 250 down from (100, 50).
    EXPECT_EQ(moved.border, (core::DesktopRect{130, 300, 160, 200}));
    EXPECT_EQ(session->snapshot().region, kStartArea);  // nothing reaches the session during the drag
    EXPECT_EQ(adjustment.end(*session, {230, 350}).status->en,
              "Waiting for capture to pause before checking the new area…");
    EXPECT_EQ(advance_until_said(), "Checking the first frame of the new area… · Esc keeps the original");
    EXPECT_EQ(advance_until_said(), "The new area is active");
    EXPECT_FALSE(adjustment.active());
    EXPECT_EQ(session->snapshot().region, (core::DesktopRect{130, 300, 160, 200}));
    // The image starts again from the new area; no rows of the old one remain.
    EXPECT_EQ(composed().pixels, desktop->crop({130, 300, 160, 200})->pixels);
}

TEST_F(AreaAdjustment, EscapeWithdrawsACheckAndLeavesAGestureUnsent) {
    pause();
    (void)begin(AreaHandle::Move, {200, 100});
    (void)adjustment.move(*session, {200, 200});
    // This cancel comes before end, so the session has no pending area to withdraw.
    EXPECT_EQ(adjustment.cancel(*session, session->snapshot()).status->en,
              "Adjustment canceled; the original long image is kept");
    EXPECT_FALSE(adjustment.active());
    EXPECT_FALSE(session->snapshot().pending_region);

    const core::DesktopRect lower{100, 150, 160, 200};
    // Holding this area keeps its check unfinished, so the cancel below comes while the region is
    // still pending.
    desktop->held = lower;
    desktop->hold = true;
    (void)begin(AreaHandle::Move, {200, 100});
    (void)adjustment.end(*session, {200, 200});
    EXPECT_EQ(advance_until_said(), "Checking the first frame of the new area… · Esc keeps the original");
    EXPECT_EQ(session->snapshot().pending_region, lower);
    const auto withdrawn = adjustment.cancel(*session, session->snapshot());
    EXPECT_EQ(withdrawn.status->en, "Adjustment canceled; the original long image is kept");
    EXPECT_EQ(withdrawn.border, kStartArea);
    const auto s = session->snapshot();
    EXPECT_EQ(s.region, kStartArea);
    EXPECT_FALSE(s.pending_region);
}

}  // namespace
}  // namespace brivanta::long_capture
