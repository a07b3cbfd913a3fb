#include "long_clip/long_capture_session.hpp"

#include <gtest/gtest.h>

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
    ScrolledPage page = ScrolledPage::make(160, 900);
    std::uint32_t rows = 200;
    std::atomic<std::uint32_t> top{0};
    std::atomic<int> notches{0};
};

struct PageCapturer final : LongCapturer {
    std::shared_ptr<PageUnderArea> under;
    explicit PageCapturer(std::shared_ptr<PageUnderArea> u) : under(std::move(u)) {}
    core::Result<LongFrame> grab(const core::DesktopRect&, const LongCancelCheck&) override {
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
        under->top = std::min<std::uint32_t>(under->top + 40, under->page.height - under->rows);
        return core::ok();
    };
    hooks.move_pointer_in = [&](core::Point<std::int32_t> at) {
        moved_to = at;
        return std::optional<core::Point<std::int32_t>>(core::Point<std::int32_t>{5, 6});
    };
    hooks.put_pointer_back = [&](core::Point<std::int32_t> home) { put_back = home == core::Point<std::int32_t>{5, 6}; };
    auto session = LongCaptureSession::start({100, 50, 160, 200}, {20ms, {}}, hooks,
                                             std::make_unique<PageCapturer>(under));
    ASSERT_TRUE(session);
    for (int i = 0; i < 400 && session->snapshot().phase == LongPhase::Starting; ++i) session->wait_for_update(20ms);
    session->request(LongRequest::auto_scroll_forward);
    LongSnapshot s;
    for (int i = 0; i < 2000; ++i) {
        s = session->snapshot();
        if (s.auto_scroll.phase == AutoScrollPhase::NoMotion) break;
        session->wait_for_update(20ms);
    }
    ASSERT_EQ(s.auto_scroll.phase, AutoScrollPhase::NoMotion) << s.auto_scroll.status.en;
    EXPECT_FALSE(s.auto_scroll.active);
    EXPECT_EQ(moved_to, (core::Point<std::int32_t>{180, 150}));
    EXPECT_TRUE(put_back);
    EXPECT_GE(under->notches, 18);
    const auto doc = session->document();
    ASSERT_TRUE(doc);
    const auto image = compose_long_image(*doc);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->height, under->page.height);
    EXPECT_EQ(image->pixels, under->page.pixels);

    session->request_stop();
    for (int i = 0; i < 400 && !session->finished(); ++i) session->wait_for_update(20ms);
    EXPECT_TRUE(session->finished());
    EXPECT_EQ(session->snapshot().phase, LongPhase::Stopped);
}

}  // namespace
}  // namespace brivanta::long_clip
