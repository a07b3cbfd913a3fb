/*
 * Checks the rules for choosing which part of a video becomes a GIF: the ranges accepted, the
 * effect of each viewer choice, and how the range appears in file names and times.
 * apply_gif_choice edits the options in place and answers with a changed flag and an optional
 * message. The marking test carries one set of options through a series of choices, so its steps
 * depend on their order.
 */
#include "video/video_gif_marks.hpp"

#include <gtest/gtest.h>

namespace brivanta::video {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(VideoGifMarks, ChecksTheRangeAgainstTheDuration) {
    struct Case {
        GifDuration start;
        std::optional<GifDuration> end;
        GifDuration duration;
        std::optional<std::string> message;
    };
    const std::string beyond = "The GIF range exceeds the video duration";
    const std::string order = "GIF end must follow start; the marked end frame is excluded";
    const std::string shortest = "The GIF range must be at least 0.01s; mark a new start or end";
    // From 3250 to 3255 ms is 5 ms and too short, while 3260 gives exactly the 10 ms minimum.
    // Without an end the range runs to the end of the video, so a start at 8995 leaves 5 ms and is
    // too short, and a start at 9000 counts as beyond it.
    const Case cases[] = {
        {milliseconds(0), {}, milliseconds(0), {}},               // duration not known yet
        {milliseconds(3250), milliseconds(3255), milliseconds(9000), shortest},
        {milliseconds(3250), milliseconds(3260), milliseconds(9000), {}},
        {milliseconds(4000), milliseconds(3000), milliseconds(9000), order},
        {milliseconds(9000), {}, milliseconds(9000), beyond},
        {milliseconds(1000), milliseconds(9001), milliseconds(9000), beyond},
        {milliseconds(8995), {}, milliseconds(9000), shortest},
    };
    for (const Case& c : cases) {
        const GifExportOptions options{.start = c.start, .end = c.end};
        const auto message = check_gif_range(options, c.duration);
        EXPECT_EQ(message ? std::optional(message->en) : std::nullopt, c.message) << c.start.count();
    }
}

TEST(VideoGifMarks, MarksOnThePaintedPictureAndKeepsRefusedChoicesOut) {
    GifExportOptions options = initial_viewer_gif_options();
    const GifDuration duration = milliseconds(9000);
    // A nullopt position means there is no painted picture to take the time from.
    EXPECT_EQ(apply_gif_choice(options, {GifChoiceKind::MarkStart}, std::nullopt, duration).message->en,
              "No submitted frame is ready to mark");
    EXPECT_TRUE(apply_gif_choice(options, {GifChoiceKind::MarkStart}, milliseconds(1500), duration).changed);
    EXPECT_TRUE(apply_gif_choice(options, {GifChoiceKind::MarkEnd}, milliseconds(4000), duration).changed);
    EXPECT_FALSE(apply_gif_choice(options, {GifChoiceKind::MarkEnd}, milliseconds(4000), duration).changed);
    // An end at 1000 ms would precede the start at 1500 ms. The refusal must leave both marks as
    // they were, which the checks below confirm.
    const auto refused = apply_gif_choice(options, {GifChoiceKind::MarkEnd}, milliseconds(1000), duration);
    EXPECT_FALSE(refused.changed);
    ASSERT_TRUE(refused.message.has_value());
    EXPECT_EQ(options.start, milliseconds(1500));
    EXPECT_EQ(options.end, milliseconds(4000));
    EXPECT_EQ(suggest_gif_file_name("/v/demo.mp4", options), "demo_1500-4000.gif");
    // Choosing a frame rate or the whole range takes no time from the picture, so both work
    // without a position.
    EXPECT_TRUE(apply_gif_choice(options, {GifChoiceKind::FrameRate, 10}, {}, duration).changed);
    EXPECT_EQ(options.fps, 10u);
    options.end.reset();
    EXPECT_EQ(suggest_gif_file_name("/v/demo.mp4", options), "demo_1500-end.gif");
    // The end is already open at this point; the start has to be reset too for the name to lose
    // its range.
    EXPECT_TRUE(apply_gif_choice(options, {GifChoiceKind::WholeRange}, {}, duration).changed);
    EXPECT_EQ(suggest_gif_file_name("/v/demo.mp4", options), "demo.gif");
    options.start = milliseconds(1);
    // The ending _1-end.gif takes 10 bytes, so 245 of the 300 letters remain in a 255-byte name.
    const std::string cut = suggest_gif_file_name("/v/" + std::string(300, 'd') + ".mp4", options);
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_TRUE(cut.ends_with("_1-end.gif"));
}

TEST(VideoGifMarks, FormatsMarkTimes) {
    // Times are cut to hundredths and not rounded: 65,437 ms is 1 min 5.437 s and shows .43, and
    // one nanosecond short of 10 ms still shows .00. Minutes take two digits once hours are shown.
    EXPECT_EQ(format_gif_mark_time(milliseconds(65'437)), "1:05.43");
    EXPECT_EQ(format_gif_mark_time(milliseconds(3'723'999)), "1:02:03.99");
    EXPECT_EQ(format_gif_mark_time(nanoseconds(9'999'999)), "0:00.00");
}

}  // namespace
}  // namespace brivanta::video
