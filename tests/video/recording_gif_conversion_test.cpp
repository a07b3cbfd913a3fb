/*
 * Runs recordings through the background GIF conversion and checks what it leaves on disk. Each
 * test writes a short test video into a temporary directory, starts a conversion and polls
 * take_outcome() until a result arrives; only then does it look at the output. One test decodes
 * the finished GIF with giflib, the other covers cancelling and an output name that is already
 * taken.
 */
#include "video/recording_gif_conversion.hpp"

#include <gtest/gtest.h>

#include <gif_lib.h>
#include <thread>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video_frames.hpp"

namespace brivanta::video {
namespace {

// A 10 ms sleep after each of up to 1000 misses gives the conversion about ten seconds. The
// callers assert that the result is not nullopt, so a conversion that hangs becomes a test
// failure.
std::optional<core::Result<std::filesystem::path>> wait_for_outcome(RecordingGifConversion& conversion) {
    for (int i = 0; i < 1000; ++i) {
        if (auto outcome = conversion.take_outcome()) return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

TEST(RecordingGifConversion, PublishesTheWholeRecordingAtTheWindowsFrameRate) {
    testing::TempDataDir dir;
    const auto source = dir.path() / "rec.mkv";
    testing::write_test_video(source, 40, 24, 10, testing::moving_square_frames(40, 24, 10));
    const auto output = dir.path() / "out" / "rec.gif";
    // The GIF gets a folder of its own, so the last check can list that folder and expect rec.gif
    // alone.
    std::filesystem::create_directories(output.parent_path());
    auto conversion = RecordingGifConversion::start(source, output, 5);
    ASSERT_TRUE(conversion.has_value());
    const auto outcome = wait_for_outcome(**conversion);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->has_value()) << outcome->error().message().en;
    EXPECT_EQ(**outcome, output);
    EXPECT_FLOAT_EQ((*conversion)->progress(), 1.0f);
    int error = 0;
    GifFileType* gif = DGifOpenFileName(output.c_str(), &error);
    ASSERT_NE(gif, nullptr);
    // Opening the file reads only its header and screen size; ImageCount covers the whole GIF once
    // DGifSlurp has read every record.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 5);  // 1 s at 5 fps
    EXPECT_EQ(gif->SWidth, 40);
    DGifCloseFile(gif, &error);
    EXPECT_TRUE(testing::entries_except(output.parent_path(), "rec.gif").empty());
}

TEST(RecordingGifConversion, ACancelledConversionLeavesNothingAndAnExistingFileStays) {
    testing::TempDataDir dir;
    const auto source = dir.path() / "rec.mkv";
    testing::write_test_video(source, 40, 24, 10, testing::moving_square_frames(40, 24, 10));
    auto cancelled = RecordingGifConversion::start(source, dir.path() / "gone.gif", 10);
    ASSERT_TRUE(cancelled.has_value());
    (*cancelled)->cancel();
    const auto outcome = wait_for_outcome(**cancelled);
    ASSERT_TRUE(outcome.has_value());
    // The cancel request races with the conversion, which may finish first, so a success is
    // accepted as well. An error must be of the cancelled kind and must come without an output
    // file.
    if (!outcome->has_value()) {
        EXPECT_EQ(outcome->error().kind(), core::ErrorKind::cancelled);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone.gif"));
    }
    // Whatever the race, no staging file is left beside the output.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".brivanta-gif-")) << entry.path();

    testing::write_file(dir.path() / "kept.gif", "someone's");
    auto refused = RecordingGifConversion::start(source, dir.path() / "kept.gif", 10);
    // start() accepts an output name that is already taken; the refusal arrives later as the
    // outcome.
    ASSERT_TRUE(refused.has_value());
    const auto kept = wait_for_outcome(**refused);
    ASSERT_TRUE(kept.has_value());
    EXPECT_FALSE(kept->has_value());
    EXPECT_EQ(testing::read_file(dir.path() / "kept.gif"), "someone's");
}

}  // namespace
}  // namespace brivanta::video
