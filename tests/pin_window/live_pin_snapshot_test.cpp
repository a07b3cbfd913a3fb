/*
 * Takes one frame of the mirrored region through a fake source and checks both outcomes: live
 * pixels, or the frozen image plus a line in the error stream with the reason. The source must be
 * fit for capture before a reader is opened and still be so afterwards; the states listed in a
 * case play that sequence.
 */
#include <gtest/gtest.h>

#include <bit>
#include <sstream>

#include "pin_window/live/live_pin_snapshot.hpp"
#include "pin_window/live_source_fixture.hpp"

namespace brivanta::pin_window {
namespace {

using testing::FakeWindows;

std::shared_ptr<const image::BgraImage> frozen_image() {
    auto frozen = std::make_shared<image::BgraImage>();
    frozen->width = 2;
    frozen->height = 1;
    frozen->pixels = {1, 2, 3, 255, 4, 5, 6, 255};
    // A mark that shows whether a fallback passes on the whole frozen image or just its pixels.
    frozen->extra = 42;
    return frozen;
}

TEST(LivePinSnapshot, ReadsTheMirroredRegionNow) {
    FakeWindows windows;
    windows.states = {testing::visible_source()};
    std::ostringstream errors;
    // The region starts at (30, 10) and is 3 wide, so byte 4 belongs to source pixel (31, 10) and
    // byte 12, one row on, to (30, 11).
    const LiveFrameResult result = capture_live_window_frame(windows, {}, {30, 10, 3, 2}, frozen_image(), errors);
    ASSERT_TRUE(result.live);
    EXPECT_TRUE(errors.str().empty());
    ASSERT_EQ(result.image.width, 3u);
    ASSERT_EQ(result.image.height, 2u);
    // Its own pixel (31, 11) is the second pixel of the first row... and (30, 11) starts the second.
    EXPECT_EQ(result.image.pixels[4], 31);
    EXPECT_EQ(result.image.pixels[5], 10);
    EXPECT_EQ(result.image.pixels[12], 30);
    EXPECT_EQ(result.image.pixels[13], 11);
    // In a live frame, extra carries the bits of a double.
    EXPECT_GE(std::bit_cast<double>(result.image.extra), 0.0);
}

TEST(LivePinSnapshot, FallsBackToTheFrozenImage) {
    struct Case {
        const char* name;
        std::vector<LiveSourceState> states;
        core::Size<std::uint32_t> size;
        DesktopRect content;
        const char* reason;
        bool reader_opened;
    };
    LiveSourceState minimized = testing::visible_source();
    minimized.status = LiveSourceStatus::minimized;
    LiveSourceState resized = testing::visible_source();
    // With the frame 700 and the window 708 wide, neither matches the 800 px image from the
    // reader, so the region can't be located in it.
    resized.frame_rect.width = 700;
    resized.client_size.width = 700;
    resized.window_rect.width = 708;
    // The region case ends at 795 + 10 = 805, past the 800 px width, and 16385 is one above the
    // limit. The first case alone fails before a reader is opened.
    const Case cases[] = {
        {"minimised at once", {minimized}, {800, 600}, {0, 0, 10, 10}, "源窗口当前不可采集", false},
        {"left while reading", {testing::visible_source(), minimized}, {800, 600}, {0, 0, 10, 10}, "源窗口已离开可采集状态", true},
        {"resized since", {testing::visible_source(), resized}, {800, 600}, {0, 0, 10, 10}, "窗口尺寸变化或采集边框口径不一致", true},
        {"region left the client area", {testing::visible_source()}, {800, 600}, {795, 0, 10, 10}, "窗口尺寸变化或采集边框口径不一致",
         true},
        {"larger than 16384", {testing::visible_source()}, {16385, 600}, {0, 0, 10, 10}, "窗口采集尺寸超出预算", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindows windows;
        windows.states = c.states;
        windows.size = c.size;
        std::ostringstream errors;
        const LiveFrameResult result = capture_live_window_frame(windows, {}, c.content, frozen_image(), errors);
        EXPECT_FALSE(result.live);
        EXPECT_EQ(result.image.pixels, frozen_image()->pixels);
        EXPECT_EQ(result.image.extra, 42u);
        EXPECT_EQ(errors.str(), std::string("窗口贴图单帧不可用，保留冻结画面：") + c.reason + "\n");
        EXPECT_EQ(windows.readers_opened > 0, c.reader_opened);
    }
}

}  // namespace
}  // namespace brivanta::pin_window
