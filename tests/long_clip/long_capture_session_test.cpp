/*
 * Runs the long capture session against simulated pages, so that stitched results can be compared
 * byte for byte with the page they came from. The session works in the background: the tests send
 * requests, poll snapshots until a phase or region shows up, and then compose the document. Two
 * setups feed it, a page that moves with wheel notches and a desktop fixture whose capture area is
 * moved instead. Area changes need a full pause, while live moves need a running capture.
 */
#include "long_clip/long_capture_session.hpp"

#include <thread>

#include <gtest/gtest.h>

#include "long_clip/page_desktop.hpp"
#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

using namespace std::chrono_literals;
using testing::ScrolledPage;

TEST(LongCaptureArea, ValidationNamesTheFirstBrokenRule) {
    struct Case {
        core::DesktopRect area;
        std::chrono::nanoseconds interval;
        std::optional<std::uint32_t> leading;
        const char* en;
    };
    // The values sit just past a limit where they can: 31 is one below 32, and 15 and 501 ms
    // surround the allowed interval. A 100 px side less a 40 px fixed band leaves 60, under the 64
    // needed, and 2,147,483,000 + 1000 passes the largest signed 32-bit value. The last row takes
    // the longest interval allowed to show that the limit is included.
    const Case cases[] = {
        {{0, 0, 31, 500}, 33ms, {}, "A long capture needs at least 64 pixels along the content axis and 32 on the other side, up to 32 megapixels"},
        {{0, 0, 20000, 500}, 33ms, {}, "Each side of the capture area must be at most 16384 pixels; the stitched result can be larger"},
        {{0, 0, 400, 500}, 15ms, {}, "The capture interval must be 16–500 ms"},
        {{0, 0, 400, 500}, 501ms, {}, "The capture interval must be 16–500 ms"},
        {{0, 0, 400, 100}, 33ms, 40, "At least 64 pixels of scrollable content must remain after the fixed bands"},
        {{2'147'483'000, 0, 1000, 500}, 33ms, {}, "The long capture area lies beyond the screen coordinate range"},
        {{0, 0, 400, 500}, 500ms, 40, nullptr},
    };
    for (const Case& c : cases) {
        LongCaptureConfig config{c.interval, {c.leading, std::nullopt, false, false}};
        const auto checked = validate_long_capture_area(config, c.area);
        if (!c.en) {
            EXPECT_TRUE(checked);
            continue;
        }
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().message().en, c.en);
    }
}

// A scrolling page: every wheel notch moves it 40 rows until its end.
struct PageUnderArea {
    // With 900 rows of page and 200 in view the top can reach 700, which takes 18 notches of 40.
    ScrolledPage page = ScrolledPage::make(160, 900);
    std::uint32_t rows = 200;
    // The scroll hook writes these values while the capturer and the test read them, possibly on
    // different threads, hence the atomics.
    std::atomic<std::uint32_t> top{0};
    std::atomic<int> notches{0};
};

struct PageCapturer final : LongCapturer {
    std::shared_ptr<PageUnderArea> under;
    explicit PageCapturer(std::shared_ptr<PageUnderArea> u) : under(std::move(u)) {}
    core::Result<LongFrame> grab(const core::DesktopRect&, const LongCancelCheck&) override {
        // The area and the cancel check are ignored, so what a frame shows depends only on how far
        // the notches have moved the page.
        return under->page.frame(under->top, under->rows);
    }
    CapturerStats stats() const override { return {}; }
    void release() override {}
    void configure(const core::DesktopRect&) override {}
};

TEST(LongCaptureSession, AutoScrollGathersTheWholePageAndStopsAtItsEnd) {
    auto under = std::make_shared<PageUnderArea>();
    std::optional<core::Point<std::int32_t>> moved_to;
    std::atomic<bool> put_back{false};
    LongScrollHooks hooks;
    hooks.post_notch = [under](bool reverse, bool) -> core::Result<void> {
        EXPECT_FALSE(reverse);
        ++under->notches;
        // The clamp makes the 18th notch move 20 rows, from 680 to 700, and later ones none.
        // Frames then stop changing, which is how the session can find the end of the page.
        under->top = std::min<std::uint32_t>(under->top + 40, under->page.height - under->rows);
        return core::ok();
    };
    hooks.move_pointer_in = [&](core::Point<std::int32_t> at) {
        moved_to = at;
        // The returned point stands for where the pointer was before; the session must hand the
        // same one to put_pointer_back when scrolling ends.
        return std::optional<core::Point<std::int32_t>>(core::Point<std::int32_t>{5, 6});
    };
    hooks.put_pointer_back = [&](core::Point<std::int32_t> home) { put_back = home == core::Point<std::int32_t>{5, 6}; };
    // The session is declared after the variables that its hooks capture by reference, so it is
    // destroyed before them. Moving those variables below it would leave the hooks with dangling
    // references during shutdown.
    auto session = LongCaptureSession::start({100, 50, 160, 200}, {20ms, {}}, hooks,
                                             std::make_unique<PageCapturer>(under));
    ASSERT_TRUE(session);
    // Scrolling is requested only once the session has left its starting phase. The loop is
    // bounded, so a session that never starts fails the test instead of hanging it.
    for (int i = 0; i < 400 && session->snapshot().phase == LongPhase::Starting; ++i) session->wait_for_update(20ms);
    session->request(LongRequest::auto_scroll_forward);
    LongSnapshot s;
    for (int i = 0; i < 2000; ++i) {
        s = session->snapshot();
        // Only NoMotion ends the loop early; with another outcome it runs out, and the assertion
        // below prints the last status.
        if (s.auto_scroll.phase == AutoScrollPhase::NoMotion) break;
        session->wait_for_update(20ms);
    }
    ASSERT_EQ(s.auto_scroll.phase, AutoScrollPhase::NoMotion) << s.auto_scroll.status.en;
    EXPECT_FALSE(s.auto_scroll.active);
    // This is the centre of the area: 100 + 160 / 2 and 50 + 200 / 2.
    EXPECT_EQ(moved_to, (core::Point<std::int32_t>{180, 150}));
    EXPECT_TRUE(put_back);
    EXPECT_GE(under->notches, 18);
    const auto doc = session->document();
    ASSERT_TRUE(doc);
    const auto image = compose_long_image(*doc);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->height, under->page.height);
    // Equal bytes over the full height prove that no row was lost or doubled at a join, including
    // the last, shorter step of 20 rows.
    EXPECT_EQ(image->pixels, under->page.pixels);

    session->request_stop();
    // A stop is only a request, so the end has to be waited for before the final phase is checked.
    for (int i = 0; i < 400 && !session->finished(); ++i) session->wait_for_update(20ms);
    EXPECT_TRUE(session->finished());
    EXPECT_EQ(session->snapshot().phase, LongPhase::Stopped);
}


constexpr core::DesktopRect kStartArea = testing::kPageStartArea;

class LongAreaChange : public testing::PageDesktopCapture {
protected:
    // Retries while the producer finishes the read it was in when the pause came.
    core::Result<void> change(const core::DesktopRect& area, bool continue_image) {
        core::Result<void> asked = core::ok();
        for (int i = 0; i < 100; ++i) {
            asked = session->request_area_change(area, continue_image);
            // Only the "not fully paused yet" refusal is retried, for about half a second at most.
            // Success or another error returns at once, so callers get the very refusal they test
            // for. The comparison uses the Chinese text and has to follow it if it changes.
            if (asked || asked.error().message().zh != "请先等待采集完全暂停再调整选区") break;
            std::this_thread::sleep_for(5ms);
        }
        return asked;
    }
};

TEST_F(LongAreaChange, EachOperationRefusesOutsideItsState) {
    struct Refusal {
        const char* step;
        core::Result<void> result;
        const char* en;
    };
    // The order matters: the first three calls run while capturing, the rest after the pause.
    // Results are collected first and checked later, so each call has to leave the state as it was
    // for the next.
    std::vector<Refusal> refusals;
    refusals.push_back({"change while capturing", session->request_area_change({100, 90, 160, 200}, true),
                        "Capture successfully and wait until fully paused before adjusting the area"});
    refusals.push_back({"live move across the axis", session->move_area_live({104, 50, 160, 200}),
                        "While capturing, the area only moves along the scroll direction"});
    refusals.push_back({"live resize", session->move_area_live({100, 50, 160, 180}), nullptr});
    pause();
    refusals.push_back({"live move while paused", session->move_area_live({100, 90, 160, 200}),
                        "Capturing isn't running; can't move the area live"});
    refusals.push_back({"continue with another height", change({100, 90, 160, 180}, true),
                        "Continuing a long image only supports moving the same-size area along the scroll axis"});
    refusals.push_back({"continue across the axis", change({110, 50, 160, 200}, true),
                        "Continuing a long image only supports moving the same-size area along the scroll axis"});
    refusals.push_back({"outside the capturer's range", change({300, 50, 160, 200}, false), nullptr});
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.step);
        ASSERT_FALSE(r.result);
        // The two entries without an English text, at positions 2 and 6, are checked by their
        // Chinese message after the loop. A new entry put before them shifts those positions.
        if (r.en) {
            EXPECT_EQ(r.result.error().message().en, r.en);
        }
    }
    EXPECT_EQ(refusals[2].result.error().message().zh, "实时移动选区必须保持尺寸");
    EXPECT_EQ(refusals[6].result.error().message().zh, "采集选区超出采集器范围");

    const auto before = session->snapshot();
    EXPECT_TRUE(change(kStartArea, true));  // the same rectangle: nothing to confirm
    const auto after = session->snapshot();
    // An unchanged revision shows that asking for the current rectangle is accepted without any
    // new state, so the cancel below has nothing to act on and fails.
    EXPECT_EQ(after.revision, before.revision);
    EXPECT_FALSE(after.pending_region);
    const auto cancelled = session->cancel_area_change();
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message().zh, "没有待确认的新选区");
}

TEST_F(LongAreaChange, AMoveAlongThePageContinuesTheImageAndAFarOneRollsBack) {
    pause();
    // Moving down 60 rows leaves 140 of 200 in common, enough to match. The image then runs from
    // row 50 to 310, hence the height of 260 in the crop below.
    ASSERT_TRUE(change({100, 110, 160, 200}, true));
    ASSERT_TRUE(wait_until([](const LongSnapshot& s) { return !s.pending_region && s.phase == LongPhase::Paused; }));
    auto s = session->snapshot();
    EXPECT_EQ(s.status.en, "New area confirmed and capturing paused; keep scrolling or export");
    EXPECT_EQ(s.region, (core::DesktopRect{100, 110, 160, 200}));
    EXPECT_EQ(composed().pixels, desktop->crop({100, 50, 160, 260})->pixels);

    // 300 rows further the new area shares nothing with the long image.
    ASSERT_TRUE(change({100, 410, 160, 200}, true));
    // The pending region clears on failure as well as on success, so this wait shows only that a
    // decision was made; the status, region and pixels tell which.
    ASSERT_TRUE(wait_until([](const LongSnapshot& snap) { return !snap.pending_region; }));
    s = session->snapshot();
    EXPECT_EQ(s.status.en,
              "Adjusting the area failed: The new area doesn't reliably match the long image; move less or capture again; "
              "the original long image and area are kept");
    EXPECT_EQ(s.phase, LongPhase::Paused);
    EXPECT_EQ(s.region, (core::DesktopRect{100, 110, 160, 200}));
    EXPECT_EQ(composed().pixels, desktop->crop({100, 50, 160, 260})->pixels);
}

TEST_F(LongAreaChange, ANewImageInAResizedAreaAndACancelBeforeItsFrame) {
    pause();
    const core::DesktopRect wide{120, 300, 200, 150};
    // Holding back the read of the new area keeps its first frame from arriving, so the change
    // stays pending long enough to be observed and cancelled. A different size is accepted here
    // because a new image is asked for instead of a continuation.
    desktop->held = wide;
    desktop->hold = true;
    ASSERT_TRUE(change(wide, false));
    EXPECT_EQ(session->snapshot().pending_region, wide);
    ASSERT_TRUE(session->cancel_area_change());
    auto s = session->snapshot();
    EXPECT_EQ(s.status.en, "New area canceled; the original long image and area are kept");
    EXPECT_EQ(s.region, kStartArea);
    EXPECT_FALSE(s.pending_region);
    // The read of the area given up ends late; its frame must not start a new image.
    desktop->hold = false;
    // That nothing happens cannot be waited for as an event, so a fixed delay gives the released
    // read time to finish before the old image is checked.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(composed().pixels, desktop->crop(kStartArea)->pixels);

    // The same area is asked for again with the read no longer held, which shows that the earlier
    // cancel does not block a later change. Its frame now replaces the old image.
    ASSERT_TRUE(change(wide, false));
    ASSERT_TRUE(wait_until([](const LongSnapshot& snap) { return !snap.pending_region && snap.phase == LongPhase::Paused; }));
    EXPECT_EQ(session->snapshot().region, wide);
    EXPECT_EQ(composed().pixels, desktop->crop(wide)->pixels);
}

TEST_F(LongAreaChange, ALiveMoveWhileCapturingStitchesWhatTheAreaNowShows) {
    ASSERT_TRUE(session->move_area_live({100, 90, 160, 200}));
    // The area moves down 40 rows without a pause, so the 200 rows already held grow to 240 once
    // the next frames are stitched. Waiting for that height avoids comparing a half-finished
    // state.
    ASSERT_TRUE(wait_until([](const LongSnapshot& s) { return s.height == 240; })) << session->snapshot().status.en;
    EXPECT_EQ(session->snapshot().region, (core::DesktopRect{100, 90, 160, 200}));
    EXPECT_EQ(composed().pixels, desktop->crop({100, 50, 160, 240})->pixels);
}

}  // namespace
}  // namespace brivanta::long_clip
