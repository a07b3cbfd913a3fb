/*
 * Runs real exports from generated clips to GIF files and decodes the results again to compare
 * sizes, timing and pixels with the source frames. Some tests convert straight to a file, while
 * others export a range and then publish it as a separate step, which is where the target file
 * first appears. Directory entries are counted along the way to show that refused, cancelled and
 * finished exports leave no extra files. The last tests cover output scaling and the memory
 * estimate that decides whether a video is decoded once or twice.
 */
#include "video/gif_export.hpp"
#include "video/gif_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "support/gif_read_back.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video_frames.hpp"

namespace brivanta::video {
namespace {

using std::chrono::milliseconds;

struct ShownGif {
    int width = 0, height = 0;
    // One delay per image, in hundredths of a second as GIF stores them.
    std::vector<int> delays;
    std::vector<std::vector<std::uint8_t>> screens;  // R, G, B per pixel after each image
};

// Decodes with giflib and composes each image over the previous screen (disposal: keep).
ShownGif show(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    testing::GifMemory memory{{std::istreambuf_iterator<char>(in), {}}};
    GifFileType* gif = testing::open_gif_memory(memory);
    ShownGif shown;
    EXPECT_NE(gif, nullptr);
    // EXPECT_NE records the failure but carries on, and a fatal ASSERT cannot be used in a
    // function that returns a value, so the null case has to leave by hand.
    if (gif == nullptr) return shown;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    shown.width = gif->SWidth;
    shown.height = gif->SHeight;
    // Starts out black; images that cover part of the screen leave the rest as it was.
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(shown.width * shown.height * 3), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                // Colours come from the table shared by the whole file, and every index is
                // painted, with no special case for a transparent one.
                const GifColorType c = gif->SColorMap->Colors[image.RasterBits[y * d.Width + x]];
                // Shifts the image by its own offset on the screen. On a screen 64 wide, pixel (2,
                // 1) of an image at Left 10, Top 5 lands at ((5 + 1) * 64 + 10 + 2) * 3 = 1188.
                auto* p = &screen[static_cast<std::size_t>(((d.Top + y) * shown.width + d.Left + x) * 3)];
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
            }
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        shown.delays.push_back(gcb.DelayTime);
        // Stores a copy of the screen, because the next image is painted over the same buffer.
        shown.screens.push_back(screen);
    }
    int error = 0;
    // Closing frees the decoded images and colour table, so everything needed must have been
    // copied out by now.
    DGifCloseFile(gif, &error);
    return shown;
}

// Mean absolute channel error against a source frame, as a fraction of full scale.
double mean_error(const std::vector<std::uint8_t>& rgb, const testing::TestVideoFrame& frame) {
    double sum = 0;
    // The screen holds three bytes per pixel with red first, the source frame four with blue
    // first, so red at 3 * i is compared with byte 4 * i + 2.
    for (std::size_t i = 0; i * 3 < rgb.size(); ++i) {
        sum += std::abs(rgb[3 * i] - frame.bgrx[4 * i + 2]) + std::abs(rgb[3 * i + 1] - frame.bgrx[4 * i + 1]) +
               std::abs(rgb[3 * i + 2] - frame.bgrx[4 * i]);
    }
    // The size already counts all three channels, so this is the average per channel: being 51 off
    // everywhere gives 51 / 255 = 0.2.
    return sum / static_cast<double>(rgb.size()) / 255.0;
}

// The directory must stay the first member: the video path is built from it, and members are
// initialised in the order they are declared.
struct GifExportFixture : ::testing::Test {
    testing::TempDataDir dir;
    std::filesystem::path video = dir.path() / "clip.mkv";
    std::vector<testing::TestVideoFrame> frames = testing::moving_square_frames(64, 48, 20);
    // The clip lasts 20 / 10 = 2 seconds. It is in the directory before each test starts, so the
    // file counts in the tests include it.
    void SetUp() override { testing::write_test_video(video, 64, 48, 10, frames); }
};

TEST_F(GifExportFixture, WholeVideoKeepsEveryFrameAndItsTiming) {
    std::vector<float> seen;
    const std::filesystem::path target = dir.path() / "whole.gif";
    auto report = convert_recording_to_gif_file(video, target, 10, [&seen](float f) {
        seen.push_back(f);
        return true;
    });
    ASSERT_TRUE(report.has_value()) << report.error().message().en;
    // The keys of 20 frames of 64 × 48 are small enough to be held in memory, so one decoding pass
    // is enough.
    EXPECT_EQ(report->strategy, "cached-keys");
    const ShownGif shown = show(target);
    EXPECT_EQ(shown.width, 64);
    EXPECT_EQ(shown.height, 48);
    ASSERT_EQ(shown.screens.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(shown.delays[i], 10) << i;
        // The colours are reduced to a palette, so the pixels are compared within 3 percent and
        // not for equality.
        EXPECT_LT(mean_error(shown.screens[i], frames[i]), 0.03) << i;
    }
    ASSERT_FALSE(seen.empty());
    // Progress may repeat a value but must not go back.
    for (std::size_t i = 1; i < seen.size(); ++i) ASSERT_LE(seen[i - 1], seen[i]) << i;
    EXPECT_EQ(seen.back(), 1.0f);
    // Only the target remains: no staging or cache file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

TEST_F(GifExportFixture, AStillVideoIsOneImageShownForItsLength) {
    const std::filesystem::path still = dir.path() / "still.mkv";
    testing::write_test_video(still, 64, 48, 10, std::vector<testing::TestVideoFrame>(20, frames[3]));
    const std::filesystem::path target = dir.path() / "still.gif";
    ASSERT_TRUE(convert_recording_to_gif_file(still, target, 10, [](float) { return true; }));
    const ShownGif shown = show(target);
    // Twenty equal frames at 10 fps merge into one image of 2 seconds, which is 200 hundredths.
    EXPECT_EQ(shown.delays, std::vector<int>{200});
}

TEST_F(GifExportFixture, RangeExportPublishesOnlyWhenAsked) {
    GifExportOptions options;
    options.start = milliseconds(500);
    options.end = milliseconds(1500);
    options.fps = 5;
    options.colors = 64;
    options.max_side = 128;
    GifExportShared shared;
    // The name is given without an extension, and the export adds .gif to it.
    auto finished = export_video_range_to_gif(video, dir.path() / "range", options, shared);
    ASSERT_TRUE(finished.has_value()) << finished.error().message().en;
    // The shared counter holds whole numbers with 10000 as the full amount, and it gets there
    // before publication.
    EXPECT_EQ(shared.progress.load(), 10000u);
    const std::filesystem::path target = dir.path() / "range.gif";
    // The target is reported as a resolved path, so the temporary directory has to be resolved too
    // before the two can match.
    EXPECT_EQ(finished->target, std::filesystem::canonical(dir.path()) / "range.gif");
    // A finished export is not yet visible under its final name; publishing puts it there and
    // takes over the result, hence the move.
    EXPECT_FALSE(std::filesystem::exists(target));
    auto published = publish_video_gif_export(std::move(*finished), shared);
    ASSERT_TRUE(published.has_value()) << published.error().message().en;
    const ShownGif shown = show(target);
    ASSERT_EQ(shown.screens.size(), 5u);
    EXPECT_EQ(shown.delays, (std::vector<int>{20, 20, 20, 20, 20}));
    // At 5 fps the range from 0.5 s takes a picture every 200 ms, which is every second frame of
    // the 10 fps source: frames 5, 7, 9, 11 and 13.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_LT(mean_error(shown.screens[i], frames[5 + 2 * i]), 0.03) << i;
}

TEST_F(GifExportFixture, RefusesUnsafeTargetsBeforeAnyFileExists) {
    GifExportOptions options;
    GifExportShared shared;
    // Known content in the existing file shows at the end that it was neither replaced nor cut
    // short.
    std::ofstream(dir.path() / "taken.gif") << "mine";
    struct Case {
        std::filesystem::path target;
        // With nullptr the export still has to fail, but the wording is left open.
        const char* error;
    };
    const Case cases[] = {
        {dir.path() / "clip.png", "请保存为 GIF 文件"},
        {dir.path() / "a:b.gif", "GIF 保存文件名无效"},
        {dir.path() / "taken.gif", "目标文件已存在，请选择新文件名"},
        {dir.path() / "missing" / "x.gif", nullptr},
    };
    for (const Case& c : cases) {
        auto result = export_video_range_to_gif(video, c.target, options, shared);
        ASSERT_FALSE(result.has_value()) << c.target;
        if (c.error != nullptr) {
            EXPECT_EQ(result.error().message().zh, c.error);
        }
    }
    // The two entries are the clip and taken.gif, so none of the refused exports left a file
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    std::ifstream kept(dir.path() / "taken.gif");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
}

TEST_F(GifExportFixture, CancellingBeforePublicationLeavesNothing) {
    GifExportOptions options;
    GifExportShared shared;
    auto finished = export_video_range_to_gif(video, dir.path() / "late.gif", options, shared);
    ASSERT_TRUE(finished.has_value());
    // Cancellation arrives after the export has succeeded, so publishing has to check the flag
    // itself.
    shared.cancelled = true;
    EXPECT_EQ(publish_video_gif_export(std::move(*finished), shared).error().message().en, "GIF conversion canceled");
    // The one remaining entry is the clip: the staged output is gone as well as the target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Keys of 10 s at 15 fps and 640 × 360 pass the 64 MiB budget: the video is decoded twice.
TEST(GifExportPasses, ALongRangeDecodesAgainInsteadOfCaching) {
    testing::TempDataDir dir;
    const std::filesystem::path video = dir.path() / "long.mkv";
    std::vector<testing::TestVideoFrame> frames;
    // Integer division holds the square still for 30 frames at a time, giving positions 0 to 4
    // over the 150 frames.
    for (int i = 0; i < 150; ++i) frames.push_back(testing::moving_square_frame(640, 360, i / 30));
    testing::write_test_video(video, 640, 360, 15, frames);
    const std::filesystem::path target = dir.path() / "long.gif";
    auto report = convert_recording_to_gif_file(video, target, 15, [](float) { return true; });
    ASSERT_TRUE(report.has_value()) << report.error().message().en;
    // At two bytes per key, 640 * 360 * 150 frames take 69,120,000 bytes, just over the 67,108,864
    // of the budget.
    EXPECT_EQ(report->strategy, "two-pass-seek");
    const ShownGif shown = show(target);
    // The square moves every 30 frames (2 s): five images of 2 s each.
    EXPECT_EQ(shown.delays, (std::vector<int>{200, 200, 200, 200, 200}));
    EXPECT_LT(mean_error(shown.screens.back(), frames.back()), 0.03);
}

TEST(GifExportSizes, NeverEnlargedAndRoundedToTheNearest) {
    struct Case {
        std::uint32_t w, h, limit;
        GifOutputSize size;
    };
    // The longer side is brought down to the limit and the other follows: 100 * 1280 / 1281 is
    // about 99.9 and rounds to 100. For 4000 × 3 the height would round to 0 and is held at 1, and
    // 600 × 400 already fits and stays as it is.
    const Case cases[] = {
        {1920, 1080, 1280, {1280, 720}}, {3840, 2160, 1280, {1280, 720}}, {1281, 100, 1280, {1280, 100}},
        {1280, 720, 1280, {1280, 720}},  {4000, 3, 320, {320, 1}},         {600, 400, 640, {600, 400}},
        {2560, 1440, 960, {960, 540}},
    };
    for (const Case& c : cases) EXPECT_EQ(*gif_output_size(c.w, c.h, c.limit), c.size) << c.w << "x" << c.h;
}

TEST(GifExportSizes, KeyEstimateDecidesOneOrTwoPasses) {
    EXPECT_FALSE(gif_keys_fit_in_memory(std::chrono::seconds(10), 640 * 360, 15).fits);
    // Half the time halves the keys to 34,560,000 bytes, which fits; the next case has 300 frames
    // of a quarter of the size and comes to the same total.
    EXPECT_TRUE(gif_keys_fit_in_memory(std::chrono::seconds(5), 640 * 360, 15).fits);
    EXPECT_TRUE(gif_keys_fit_in_memory(std::chrono::seconds(60), 320 * 180, 5).fits);
    // A zero duration or zero pixel count gives no usable estimate and is answered as not fitting,
    // although the product would be zero bytes.
    EXPECT_FALSE(gif_keys_fit_in_memory(std::chrono::seconds(0), 320 * 180, 5).fits);
    EXPECT_FALSE(gif_keys_fit_in_memory(std::chrono::seconds(5), 0, 5).fits);
}

}  // namespace
}  // namespace brivanta::video
