/*
 * Takes a decoded frame through saving it as a PNG and copying its pixels. validate_video_frame
 * comes first and ties the shared image to its source path and position; naming, staging and
 * copying all work from the frame it returns. Saving has two stages: stage_video_frame_png refuses
 * an unsuitable name or prepares the file, and publish_video_frame_png consumes the staged result
 * and makes it appear under the chosen name. Both take a cancel source, and the tests inspect the
 * directory afterwards for leftovers.
 */
#include "video/video_frame_export.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::video {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A 5 × 3 frame whose every pixel and channel differ, alpha opaque.
std::shared_ptr<const image::BgraImage> asymmetric_frame() {
    // Blue rises by 40 per column, green falls by 70 per row and red mixes both, so a flipped
    // image or swapped channels would change the bytes. The last pixel, x = 4 and y = 2, is 170,
    // 60, 110, 255.
    auto image = std::make_shared<image::BgraImage>();
    image->width = 5;
    image->height = 3;
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 5; ++x)
            image->pixels.insert(image->pixels.end(), {static_cast<std::uint8_t>(10 + x * 40), static_cast<std::uint8_t>(200 - y * 70),
                                                       static_cast<std::uint8_t>(x * 13 + y * 29), 255});
    return image;
}

// The PNG read back with libpng as B, G, R, A rows.
image::BgraImage read_png(const std::filesystem::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    image::BgraImage out;
    // A failure here or in the final read returns an image without pixels, so the caller's
    // comparison fails and no separate error path is needed.
    if (!png_image_begin_read_from_file(&png, path.c_str())) return out;
    // The format has to be set between the two libpng calls, because both PNG_IMAGE_SIZE and the
    // finishing read depend on it.
    png.format = PNG_FORMAT_BGRA;
    out.width = png.width;
    out.height = png.height;
    out.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) out.pixels.clear();
    return out;
}

TEST(VideoFrameExport, ValidatesTheFrameSize) {
    auto empty = std::make_shared<image::BgraImage>();
    EXPECT_EQ(validate_video_frame(empty, "/v/a.mp4", {}).error().message().en, "The current video frame is incomplete");
    // Four bytes are present here, so it is the zero size that gets refused and not missing
    // pixels.
    auto zero = std::make_shared<image::BgraImage>(image::BgraImage{.pixels = {1, 2, 3, 4}, .extra = 0, .width = 0, .height = 0});
    EXPECT_EQ(validate_video_frame(zero, "/v/a.mp4", {}).error().message().en,
              "The current video frame is too large or has an invalid size");
    // 8000 × 5000 is 40 million pixels, or 160,000,000 bytes at four bytes each. The message shows
    // that the size is judged before the pixel count, since the four bytes given would also be
    // incomplete.
    auto huge = std::make_shared<image::BgraImage>(image::BgraImage{.pixels = {1, 2, 3, 4}, .extra = 0, .width = 8000, .height = 5000});
    EXPECT_EQ(validate_video_frame(huge, "/v/a.mp4", {}).error().message().en,
              "The current video frame is too large or has an invalid size");
    // A 2 × 1 frame needs 8 bytes and this one holds 4.
    auto short_rows = std::make_shared<image::BgraImage>(image::BgraImage{.pixels = {1, 2, 3, 4}, .extra = 0, .width = 2, .height = 1});
    EXPECT_EQ(validate_video_frame(short_rows, "/v/a.mp4", {}).error().message().en, "The current video frame is incomplete");
    EXPECT_TRUE(validate_video_frame(asymmetric_frame(), "/v/a.mp4", {}).has_value());
}

TEST(VideoFrameExport, SuggestsNamesFromTheVideoAndPosition) {
    struct Case {
        std::filesystem::path source;
        nanoseconds position;
        std::string name;
        std::filesystem::path folder;
    };
    // Positions are cut to whole milliseconds, so 1.0009 s gives 1000 and not 1001. An empty
    // source falls back to the stem Video and the current folder. A leading dot belongs to the
    // stem and does not start an extension, so .hidden stays whole.
    const Case cases[] = {
        {"/v/a.mp4", nanoseconds(0), "a_0ms.png", "/v"},
        {"/v/a.mp4", nanoseconds(1'000'900'000), "a_1000ms.png", "/v"},
        {"/v/clip.mp4", milliseconds(83'250), "clip_83250ms.png", "/v"},
        {"", nanoseconds(0), "Video_0ms.png", "."},
        {"/v/.hidden", milliseconds(5), ".hidden_5ms.png", "/v"},
    };
    for (const Case& c : cases) {
        const auto frame = *validate_video_frame(asymmetric_frame(), c.source, c.position);
        EXPECT_EQ(suggest_video_frame_file_name(frame), c.name) << c.source;
        EXPECT_EQ(default_video_frame_folder(frame), c.folder) << c.source;
    }
    // The name must fit in 255 bytes. The ending _7ms.png takes 8 of them, so the 300-letter stem
    // is cut to 247 and the position survives.
    const auto long_stem = *validate_video_frame(asymmetric_frame(), "/v/" + std::string(300, 'x') + ".mp4", milliseconds(7));
    const std::string name = suggest_video_frame_file_name(long_stem);
    EXPECT_EQ(name.size(), 255u);
    EXPECT_TRUE(name.ends_with("_7ms.png"));
    // A cut never splits a character: "视" is three bytes.
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "视";
    const auto cjk = *validate_video_frame(asymmetric_frame(), "/v/" + wide + ".mp4", milliseconds(7));
    const std::string cut = suggest_video_frame_file_name(cjk);
    // 247 bytes are free for the stem, but 82 characters of three bytes fill 246, and the last
    // byte stays unused.
    EXPECT_EQ(cut.size() - std::string("_7ms.png").size(), 246u);
}

TEST(VideoFrameExport, SavesTheFramePixelExactUnderTheChosenName) {
    testing::TempDataDir dir;
    const auto source = dir.path() / "clip.mp4";
    testing::write_file(source, "video");
    const auto frame = *validate_video_frame(asymmetric_frame(), source, milliseconds(40));
    struct Case {
        std::string chosen;
        std::optional<std::string> saved;  // none: refused with `message`
        std::string message;
    };
    // The cases run in order in one directory. A name without an extension gains .png, and .PNG is
    // kept as typed. The last name belongs to the existing source, yet the PNG message comes back,
    // so the extension is judged before the collision.
    const Case cases[] = {
        {"shot", "shot.png", ""},
        {"upper.PNG", "upper.PNG", ""},
        {"shot.jpg", {}, "Save the current video frame as a PNG file"},
        {"a:b.png", {}, "The video frame file name is invalid"},
        {"shot.png", {}, "The file already exists; choose a new name"},  // made by the first case
        {"clip.mp4", {}, "Save the current video frame as a PNG file"},
    };
    const core::CancelSource cancel;
    for (const Case& c : cases) {
        // Every refusal in the table has to come from staging; a name that passes it must also
        // publish.
        auto staged = stage_video_frame_png(frame, dir.path() / c.chosen, cancel);
        if (!c.saved) {
            ASSERT_FALSE(staged.has_value()) << c.chosen;
            EXPECT_EQ(staged.error().message().en, c.message) << c.chosen;
            continue;
        }
        ASSERT_TRUE(staged.has_value()) << c.chosen << ": " << staged.error().message().en;
        auto published = publish_video_frame_png(std::move(*staged), cancel);
        ASSERT_TRUE(published.has_value()) << c.chosen;
        // The published path is compared in canonical form, since a temporary directory reached
        // through a symbolic link would otherwise look different.
        EXPECT_EQ(*published, std::filesystem::canonical(dir.path()) / *c.saved);
        const image::BgraImage back = read_png(*published);
        EXPECT_EQ(back.width, 5u);
        EXPECT_EQ(back.height, 3u);
        // PNG is lossless, so the bytes must match exactly, including the opaque alpha.
        EXPECT_EQ(back.pixels, frame.image->pixels) << c.chosen;
    }
    // Only the saved files and the source are left: no staging file remains.
    auto names = testing::entries_except(dir.path(), "clip.mp4");
    // Directory listings have no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shot.png", "upper.PNG"}));
}

TEST(VideoFrameExport, ATargetMadeMeanwhileIsNeverReplaced) {
    testing::TempDataDir dir;
    const auto frame = *validate_video_frame(asymmetric_frame(), dir.path() / "clip.mp4", milliseconds(0));
    const core::CancelSource cancel;
    auto staged = stage_video_frame_png(frame, dir.path() / "late.png", cancel);
    ASSERT_TRUE(staged.has_value());
    // The name was still free during staging, so only publishing can notice this file. An
    // existence check at staging followed by a plain rename would overwrite it.
    testing::write_file(dir.path() / "late.png", "someone else's");
    auto published = publish_video_frame_png(std::move(*staged), cancel);
    ASSERT_FALSE(published.has_value());
    EXPECT_EQ(published.error().message().en, "The file already exists; choose a new name");
    EXPECT_EQ(testing::read_file(dir.path() / "late.png"), "someone else's");
    // The refused publish must also discard its staged file, leaving the other file alone in the
    // directory.
    EXPECT_TRUE(testing::entries_except(dir.path(), "late.png").empty());
}

TEST(VideoFrameExport, ACancelledExportLeavesNothing) {
    testing::TempDataDir dir;
    const auto frame = *validate_video_frame(asymmetric_frame(), dir.path() / "clip.mp4", milliseconds(0));
    const core::CancelSource cancel(video_frame_export_cancel_messages());
    auto staged = stage_video_frame_png(frame, dir.path() / "kept.png", cancel);
    ASSERT_TRUE(staged.has_value());
    // Cancelling between the two stages means a staged result already exists, so publishing has to
    // discard it as well as fail. The source stays cancelled, and later staging or copying with it
    // is refused too.
    cancel.cancel_and_drop();
    auto published = publish_video_frame_png(std::move(*staged), cancel);
    ASSERT_FALSE(published.has_value());
    EXPECT_EQ(published.error().message().en, "Video frame export canceled");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_FALSE(stage_video_frame_png(frame, dir.path() / "again.png", cancel).has_value());
    EXPECT_FALSE(copy_video_frame_pixels(frame, cancel).has_value());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(VideoFrameExport, CopiesThePixels) {
    const auto frame = *validate_video_frame(asymmetric_frame(), "/v/a.mp4", {});
    const auto copy = copy_video_frame_pixels(frame, core::CancelSource());
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->pixels, frame.image->pixels);
    // Different addresses show that the pixels were duplicated and are not shared with the frame.
    EXPECT_NE(copy->pixels.data(), frame.image->pixels.data());
}

TEST(VideoFrameExport, ACopyStaysWithinTheVisibleBufferBudget) {
    const auto small = asymmetric_frame();
    // 60 bytes each; the same image twice is counted once.
    const std::shared_ptr<const image::BgraImage> held[] = {small, small, nullptr, asymmetric_frame()};
    // Each image is 5 × 3 × 4 = 60 bytes. The null entry adds nothing, while the second
    // asymmetric_frame() counts despite equal contents, because images are told apart by identity:
    // 60 + 60 = 120.
    EXPECT_EQ(visible_image_bytes(held), 120u);
    const auto frame = *validate_video_frame(small, "/v/a.mp4", {});
    EXPECT_TRUE(check_frame_copy_budget(frame, 120).has_value());
    // 60 (the copy) + the visible bytes + 2 × 8 (the path) against 256 MiB.
    EXPECT_TRUE(check_frame_copy_budget(frame, kFrameCopyBudget - 60 - 16).has_value());
    const auto refused = check_frame_copy_budget(frame, kFrameCopyBudget - 60 - 15);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message().en, "Image copy exceeds the visible-buffer budget");
}

}  // namespace
}  // namespace brivanta::video
