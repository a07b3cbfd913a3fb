/*
 * Checks the decoding of a recording's first frame into a small picture. Each decode gets an item
 * as the list would have seen it, the folders that count as recording folders, and a cancel
 * callback; it is refused when the file no longer fits the item, lies outside those folders or has
 * an unfinished name. Decoding also needs a slot shared with the image code, so a held slot makes
 * it wait. The size budget is checked by itself, without a file.
 */
#include "recording/recording_thumbnail.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "image/thumbnail_decode_slot.hpp"
#include "support/published_recording.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

std::vector<std::filesystem::path> folders(const testing::TempDataDir& dir) { return {dir.path()}; }

// The item as the recordings list would give it for `path` now.
RecordingItem listed(const std::filesystem::path& path) {
    // Zero-filled, so a path that cannot be read gives size 0 and the epoch as its time.
    struct stat st {};
    ::stat(path.c_str(), &st);
    RecordingItem item;
    item.path = path;
    item.file_name = path.filename().string();
    item.size_bytes = static_cast<std::uint64_t>(st.st_size);
    // The clock's own unit may be coarser than nanoseconds, hence the explicit cast, which
    // truncates.
    item.modified = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return item;
}

TEST(RecordingThumbnail, FitsTheFirstFrameIntoItsBoxWithoutEnlarging) {
    testing::TempDataDir dir;
    struct Case {
        std::uint32_t width, height, thumb_width, thumb_height;
    };
    // 1920×1080 is limited by width: 480 / 1920 is a quarter, and 1080 / 4 = 270. 400×800 is
    // limited by height: 320 / 800 = 0.4, and 400 × 0.4 = 160. 320×200 already fits and keeps its
    // size.
    for (const Case c : {Case{1920, 1080, 480, 270}, Case{320, 200, 320, 200}, Case{400, 800, 160, 320}}) {
        SCOPED_TRACE(c.width);
        const auto path = dir.path() / ("take " + std::to_string(c.width) + ".mp4");
        ASSERT_TRUE(testing::write_published_recording(path, c.width, c.height, 2));
        auto thumbnail = decode_recording_thumbnail(listed(path), folders(dir), {});
        ASSERT_TRUE(thumbnail.has_value()) << thumbnail.error().message().en;
        // The outer result tells failure, the inner optional tells whether there is a picture;
        // both must hold before the double dereference below.
        ASSERT_TRUE(thumbnail->has_value());
        EXPECT_EQ((*thumbnail)->width, c.thumb_width);
        EXPECT_EQ((*thumbnail)->height, c.thumb_height);
        EXPECT_EQ((*thumbnail)->pixels.size(), std::size_t{c.thumb_width} * c.thumb_height * 4);
    }
}

TEST(RecordingThumbnail, RefusesAFileThatChangedSinceItWasListed) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "take.mp4";
    ASSERT_TRUE(testing::write_published_recording(path, 64, 48, 2));
    // Taken once, before the file is touched. Listing it again after a change would describe the
    // new file and nothing would be refused.
    const RecordingItem item = listed(path);
    const auto changed = [&] {
        auto result = decode_recording_thumbnail(item, folders(dir), {});
        return !result && result.error().message().en == "The recording file changed; refresh and try again";
    };
    std::ofstream(path, std::ios::app) << "appended";
    EXPECT_TRUE(changed());
    // Replaced by another recording.
    ASSERT_TRUE(testing::write_published_recording(dir.path() / "other.mp4", 96, 64, 3));
    // The replacement is a complete recording, so the refusal comes from the mismatch with the
    // item and not from a decoding error.
    std::filesystem::rename(dir.path() / "other.mp4", path);
    EXPECT_TRUE(changed());
    std::filesystem::remove(path);
    EXPECT_FALSE(decode_recording_thumbnail(item, folders(dir), {}).has_value());
}

TEST(RecordingThumbnail, OnlyForFinishedRecordingsOfTheRecordingsFolders) {
    testing::TempDataDir dir;
    std::filesystem::create_directory(dir.path() / "elsewhere");
    // Both files are real recordings, so only place and name can refuse them: the first lies in a
    // subfolder that is not in the list, the second has an extra .mix before its extension.
    for (const char* name : {"elsewhere/take.mp4", "take.mix.mp4"}) {
        const auto path = dir.path() / name;
        ASSERT_TRUE(testing::write_published_recording(path, 64, 48, 2));
        auto result = decode_recording_thumbnail(listed(path), folders(dir), {});
        ASSERT_FALSE(result.has_value()) << name;
        EXPECT_EQ(result.error().message().en, "The target is not a finished recording in the recording history folder");
    }
}

TEST(RecordingThumbnail, WaitsForTheSlotUntilCancelled) {
    testing::TempDataDir dir;
    const auto path = dir.path() / "take.mp4";
    ASSERT_TRUE(testing::write_published_recording(path, 64, 48, 2));
    auto held = image::take_thumbnail_decode_slot({});
    ASSERT_TRUE(held.has_value());
    int asks = 0;
    // The callback turns true on its 21st call, so reaching it proves that the wait keeps asking.
    auto result = decode_recording_thumbnail(listed(path), folders(dir), [&] { return ++asks > 20; });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message().en, "Thumbnail decoding cancelled");
    EXPECT_GT(asks, 20);
    // The slot must be free before the next decode, which has no cancel callback to end a wait.
    held.reset();
    EXPECT_TRUE(decode_recording_thumbnail(listed(path), folders(dir), {}).has_value());
}

TEST(RecordingThumbnail, Budget) {
    struct Case {
        std::uint32_t width, height;
        bool fits;
    };
    // 8000×4000 at four bytes a pixel is 128,000,000 bytes and fits; 8000×5000 would be
    // 160,000,000. 65536×1 needs just 262,144 bytes, so it is refused for its side and not for its
    // total. A zero side is refused too.
    for (const Case c : {Case{8000, 4000, true}, Case{8000, 5000, false}, Case{65535, 488, true}, Case{65536, 1, false},
                         Case{0, 10, false}, Case{1, 1, true}}) {
        const auto budget = check_thumbnail_budget(c.width, c.height);
        EXPECT_EQ(budget.has_value(), c.fits) << c.width << "×" << c.height;
        if (budget) EXPECT_EQ(*budget, std::uint64_t{c.width} * c.height * 4);
        else EXPECT_EQ(budget.error().message().en, "Recording first-frame dimensions exceed the thumbnail budget");
    }
}

}  // namespace
}  // namespace brivanta::recording
