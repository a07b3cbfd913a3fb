/*
 * Checks the limits on GIF export settings and how an optional start and end become a concrete
 * range within a video. Validation looks at the options alone, while resolving the range also
 * needs the video's duration and refuses bad options before it looks at that duration. Many cases
 * sit right at a bound or one step past it, and some break several rules at once to fix which
 * message is reported.
 */
#include "video/gif_export_options.hpp"

#include <gtest/gtest.h>

namespace brivanta::video {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Leaves start and end unset, which stands for the whole video.
GifExportOptions with(std::uint32_t fps, std::uint32_t side, std::uint64_t colors) {
    GifExportOptions o;
    o.fps = fps;
    o.max_side = side;
    o.colors = colors;
    return o;
}

TEST(GifExportOptions, ChecksRunInOrderAtTheirBounds) {
    struct Case {
        GifExportOptions options;
        const char* error;  // nullptr: accepted
    };
    // An empty range is refused even though its end does not come before its start.
    GifExportOptions same_end = with(10, 640, 256);
    same_end.start = milliseconds(500);
    same_end.end = milliseconds(500);
    // The first failing check decides the message: {0, 5, 100} is wrong in all three values but
    // reports the frame rate. The accepted rows sit on the bounds themselves, so both ends of each
    // range are inclusive.
    const Case cases[] = {
        {with(0, 640, 256), "GIF 帧率必须在 1 到 15 之间"},
        {with(16, 640, 256), "GIF 帧率必须在 1 到 15 之间"},
        {with(0, 5, 100), "GIF 帧率必须在 1 到 15 之间"},
        {with(1, 128, 64), nullptr},
        {with(15, 1280, 128), nullptr},
        {with(10, 127, 256), "GIF 最长边必须在 128 到 1280 像素之间"},
        {with(10, 1281, 256), "GIF 最长边必须在 128 到 1280 像素之间"},
        {with(10, 640, 100), "GIF 颜色数必须为 64、128 或 256"},
        {same_end, "GIF 结束时间必须晚于开始时间"},
    };
    for (const Case& c : cases) {
        const auto checked = validate_gif_export_options(c.options);
        if (c.error == nullptr) {
            EXPECT_TRUE(checked.has_value());
        } else {
            ASSERT_FALSE(checked.has_value());
            EXPECT_EQ(checked.error().message().zh, c.error);
        }
    }
}

TEST(GifExportOptions, RangeResolvesAgainstTheDuration) {
    const nanoseconds duration = milliseconds(12'500);
    GifExportOptions whole = with(10, 640, 256);
    const auto range = resolve_gif_export_range(whole, duration);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->start, nanoseconds(0));
    EXPECT_EQ(range->end, duration);

    GifExportOptions to_end = whole;
    // The end may equal the duration exactly, since it marks where the range stops; one nanosecond
    // more is refused.
    to_end.end = duration;
    EXPECT_TRUE(resolve_gif_export_range(to_end, duration).has_value());
    to_end.end = duration + nanoseconds(1);
    EXPECT_EQ(resolve_gif_export_range(to_end, duration).error().message().en,
              "GIF end time must not exceed the video duration");

    GifExportOptions at_end = whole;
    // A start at the very end would leave nothing to show, so here the bound itself is already
    // refused.
    at_end.start = duration;
    EXPECT_EQ(resolve_gif_export_range(at_end, duration).error().message().zh, "GIF 开始时间必须早于视频结尾");
    // The start also lies past the end of a video of zero length, yet the duration is the error
    // reported, so it is checked first.
    EXPECT_EQ(resolve_gif_export_range(at_end, nanoseconds(0)).error().message().zh,
              "视频时长必须大于零才能导出 GIF");
    // Both the frame rate and the duration are bad here, and the options win.
    EXPECT_EQ(resolve_gif_export_range(with(0, 640, 256), nanoseconds(0)).error().message().zh,
              "GIF 帧率必须在 1 到 15 之间");
}

}  // namespace
}  // namespace brivanta::video
