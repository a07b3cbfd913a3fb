/*
 * Checks taking a new freeze of the desktop while a capture session goes on. A request carries the
 * old layout, the session lock, two shared flags and callbacks for the keys, the live freeze, the
 * screen copy and the cursor. The refresh tries the live freeze first, turns to the copy only when
 * the live one is unavailable, and compares the new layout with the old. Cancellation, by the
 * flag, by Escape or by the ended session, must win over both paths. The fixture's callbacks count
 * their calls, which shows which path ran.
 */
#include "capture/refresh_freeze.hpp"

#include <gtest/gtest.h>

#include "capture/session_lock.hpp"
#include "grab/desktop.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

using Keys = platform::EscapeKeyState;

// Two screens: a 1280 × 1024 one left of and above a 1920 × 1080 primary.
const std::vector<core::DesktopRect> kScreens = {{-1280, -200, 1280, 1024}, {0, 0, 1920, 1080}};

// Builds a frozen desktop with 4 bytes for each pixel. The results are dereferenced unchecked, so
// pass only rectangles that can be frozen. The width is widened to size_t before multiplying, so
// the byte count is not computed in 32 bits.
grab::FrozenScreens frozen_of(const std::vector<core::DesktopRect>& rects) {
    std::vector<grab::FrozenDesktop> screens;
    for (const auto& rect : rects) {
        screens.push_back(*grab::FrozenDesktop::create(rect, std::vector<std::uint8_t>(std::size_t{rect.width} * rect.height * 4, 7)));
    }
    return *grab::build_frozen_screens(std::move(screens), 0, 0, 0);
}

class RefreshFreezeTest : public ::testing::Test {
protected:
    // The callbacks read the fixture's fields when they are called, so a test sets those fields to
    // steer the refresh. The two flags are new for each request, and the fixture must outlive it.
    RefreshRequest request() {
        RefreshRequest r;
        r.layout = layout_of(frozen_of(kScreens));
        r.session = session_;
        r.cancelled = std::make_shared<std::atomic<bool>>(false);
        r.escape_was_down = std::make_shared<std::atomic<bool>>(false);
        r.read_keys = [this]() -> core::Result<Keys> { return keys_; };
        r.flush = [] { return core::ok(); };
        r.freeze_live = [this](const grab::CancelCheck&) -> core::Result<grab::FrozenScreens> {
            // Counted before the error is returned, so failed attempts are included.
            ++live_calls_;
            if (live_error_) return *live_error_;
            return frozen_of(live_layout_);
        };
        // Returns the original layout whatever live_layout_ holds, so a fall-back passes the
        // layout comparison.
        r.freeze_copy = [this]() -> core::Result<grab::FrozenScreens> {
            ++copy_calls_;
            return frozen_of(kScreens);
        };
        r.copy_cursor = [] { return std::optional<grab::CursorSnapshot>{grab::CursorSnapshot{{}, 40, 30}}; };
        return r;
    }

    void SetUp() override {
        auto held = acquire_capture_session(runtime_.path());
        // Two checks: the call may fail, and it may also succeed without handing over a lock.
        ASSERT_TRUE(held && *held);
        session_ = *held;
    }

    ::brivanta::testing::TempDataDir runtime_;
    // Declared after runtime_, so the fixture drops its share of the lock before the temporary
    // folder is destroyed.
    std::shared_ptr<CaptureSessionLock> session_;
    Keys keys_;
    std::vector<core::DesktopRect> live_layout_ = kScreens;
    std::optional<core::Error> live_error_;
    int live_calls_ = 0;
    int copy_calls_ = 0;
};

TEST_F(RefreshFreezeTest, AMatchingFreezeComesBackWithThePointer) {
    auto refreshed = refreeze_desktop_for_refresh(request());
    ASSERT_TRUE(refreshed) << refreshed.error().message().zh;
    // Compares the order of the screens as well as their rectangles.
    EXPECT_EQ(layout_of(refreshed->frozen).screens, kScreens);
    ASSERT_TRUE(refreshed->cursor);
    EXPECT_EQ(refreshed->cursor->x, 40);
    EXPECT_EQ(copy_calls_, 0);
}

TEST_F(RefreshFreezeTest, LayoutChangesAreRefusedWithTheKeptCaptureText) {
    // The same union rectangle, screens in the other order; one screen moved; one screen gone.
    const std::vector<std::vector<core::DesktopRect>> changed = {
        {kScreens[1], kScreens[0]},
        {{-1280, -100, 1280, 1024}, kScreens[1]},
        {kScreens[1]},
    };
    // The request keeps the layout of kScreens; only the live side changes from case to case.
    for (const auto& layout : changed) {
        live_layout_ = layout;
        auto refreshed = refreeze_desktop_for_refresh(request());
        ASSERT_FALSE(refreshed);
        EXPECT_EQ(refreshed.error().message().zh, "屏幕布局已改变，当前截图已保留；请重新开始截图");
        EXPECT_EQ(refreshed.error().message().en, "Display layout changed; capture kept. Start a new capture");
    }
}

TEST_F(RefreshFreezeTest, OnlyAnUnavailableLivePathFallsBackToTheScreenCopy) {
    live_error_ = core::Error::unavailable({"无实时采集", "No live capture"});
    auto refreshed = refreeze_desktop_for_refresh(request());
    EXPECT_TRUE(refreshed);
    EXPECT_EQ(copy_calls_, 1);

    // An internal error is passed on with its own text, and the copy count stays at 1 from the
    // first refresh.
    live_error_ = core::Error::internal("读回失败");
    refreshed = refreeze_desktop_for_refresh(request());
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error().message().zh, "读回失败");
    EXPECT_EQ(copy_calls_, 1);

    // The session ended meanwhile: a stop, not a fall-back.
    live_error_ = core::Error::unavailable({"无实时采集", "No live capture"});
    auto r = request();
    r.freeze_live = [this](const grab::CancelCheck&) -> core::Result<grab::FrozenScreens> {
        // The session ends while the live freeze is running, so a check made only before the
        // freeze would miss it. The unavailable error would otherwise lead to a second copy.
        session_->release();
        return *live_error_;
    };
    refreshed = refreeze_desktop_for_refresh(r);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error().message().zh, "采集已取消");
    EXPECT_EQ(copy_calls_, 1);
}

TEST_F(RefreshFreezeTest, EscapeCancelsOnANewPlainPressOnly) {
    struct Case {
        const char* name;
        bool was_down;
        Keys keys;
        bool cancels;
    };
    // The key pair is Escape, then Control. Only a change from up to down without Control cancels.
    const Case cases[] = {
        {"new press", false, {true, false}, true},
        {"with Control held", false, {true, true}, false},
        {"still held from before", true, {true, false}, false},
        {"released", true, {false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys_ = c.keys;
        auto r = request();
        r.escape_was_down->store(c.was_down);
        auto refreshed = refreeze_desktop_for_refresh(r);
        EXPECT_EQ(!refreshed, c.cancels);
        EXPECT_EQ(r.cancelled->load(), c.cancels);
        if (c.cancels) {
            // Read only in the cancelling case, since a successful result holds no error.
            EXPECT_EQ(refreshed.error().message().zh, "采集已取消");
        }
        // The refresh stores the current Escape state for the next call. After the Control case
        // the flag is true, so letting go of Control while Escape stays down is no new press.
        EXPECT_EQ(r.escape_was_down->load(), c.keys.escape);
    }
    // Four cases ran, and the one that cancelled stopped before the live freeze.
    EXPECT_EQ(live_calls_, 3) << "a cancelled refresh freezes nothing";
}

TEST_F(RefreshFreezeTest, TheViewsFlagAndTheEndedSessionStopIt) {
    auto flagged = request();
    flagged.cancelled->store(true);
    EXPECT_FALSE(refreeze_desktop_for_refresh(flagged));
    // The next request shares this lock, so it starts with a session that has already ended, while
    // its own cancel flag is still false.
    session_->release();
    EXPECT_FALSE(refreeze_desktop_for_refresh(request()));
    EXPECT_EQ(live_calls_, 0);
}

}  // namespace
}  // namespace brivanta::capture
