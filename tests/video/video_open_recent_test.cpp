/*
 * Exercises the list of recently opened videos through its JSON file in a temporary directory.
 * Reading, recording, removing and clearing each take the file path and return the resulting list,
 * newest first, or an error, so each step builds on the file left by the one before. The tests
 * hold the list to sixteen entries, compare paths by their cleaned spelling with case significant,
 * and require a damaged file to stay byte for byte as it was.
 */
#include "video/video_open_recent.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_data_dir.hpp"

namespace brivanta::video {
namespace {

// Binary mode returns the bytes as stored, so even text that is not valid UTF-8 can be compared
// exactly.
std::string file_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RecentVideos, HonoursTheDataDirectory) {
    testing::TempDataDir dir;
    const auto path = recent_videos_file_path({.data_dir = dir.path().string()});
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.path() / "video-recent.json");
}

TEST(RecentVideos, RecordMovesToTheFrontAndKeepsSixteen) {
    testing::TempDataDir dir;
    const std::filesystem::path file = dir.path() / "video-recent.json";
    // A missing file reads as an empty list, not as an error.
    EXPECT_TRUE(read_recent_video_file(file)->empty());
    EXPECT_TRUE(clear_recent_videos(file)->empty());
    EXPECT_FALSE(std::filesystem::exists(file));  // clearing nothing writes nothing

    // Seventeen records, clip0 to clip16, are one more than the list holds, so the oldest, clip0,
    // drops out and clip1 becomes the last.
    for (int i = 0; i < 17; ++i) ASSERT_TRUE(record_recent_video(file, "/videos/clip" + std::to_string(i) + ".mp4"));
    auto list = read_recent_video_file(file);
    ASSERT_EQ(list->size(), 16u);
    EXPECT_EQ(list->front(), "/videos/clip16.mp4");
    EXPECT_EQ(list->back(), "/videos/clip1.mp4");

    // Another spelling of a listed video moves it to the front under the clean spelling.
    list = record_recent_video(file, "/videos//./clip5.mp4");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->front(), "/videos/clip5.mp4");
    EXPECT_EQ(list->size(), 16u);
    // The beginning and end of the text fix the stored layout: the version comes first, then the
    // indented paths, with a newline at the end.
    const std::string written = file_text(file);
    EXPECT_TRUE(written.starts_with("{\n  \"schema_version\": 1,\n  \"paths\": [\n    \"/videos/clip5.mp4\""));
    EXPECT_TRUE(written.ends_with("]\n}\n"));

    // Recording the first video again leaves the file untouched.
    const auto before = std::filesystem::last_write_time(file);
    EXPECT_EQ(record_recent_video(file, "/videos/clip5.mp4")->front(), "/videos/clip5.mp4");
    EXPECT_EQ(std::filesystem::last_write_time(file), before);

    // Linux names differ by case: another case is another video, and removing it keeps the first.
    list = record_recent_video(file, "/VIDEOS/clip5.MP4");
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ((*list)[0], "/VIDEOS/clip5.MP4");
    EXPECT_EQ((*list)[1], "/videos/clip5.mp4");
    // The list was already full, so adding the other spelling pushes out the oldest entry and the
    // size stays at 16.
    EXPECT_EQ(list->size(), 16u);
    // CLIP16 matches no entry because case counts, so nothing is removed; the exact spelling in
    // the next call brings the list to 15.
    EXPECT_EQ(remove_recent_video(file, "/videos/CLIP16.mp4")->size(), 16u);
    EXPECT_EQ(remove_recent_video(file, "/VIDEOS/clip5.MP4")->size(), 15u);
    EXPECT_EQ(record_recent_video(file, "relative.mp4").error().message().en, "Recent videos need valid absolute paths");
    EXPECT_TRUE(clear_recent_videos(file)->empty());
    EXPECT_TRUE(read_recent_video_file(file)->empty());
}

TEST(RecentVideos, DamagedFilesAreReportedAndNeverOverwritten) {
    testing::TempDataDir dir;
    const std::filesystem::path file = dir.path() / "video-recent.json";
    std::string seventeen = "{\"schema_version\":1,\"paths\":[";
    // The comma goes before each entry except the first, which keeps the JSON well formed and
    // leaves the count of 17 as the reason for refusal.
    for (int i = 0; i < 17; ++i) seventeen += std::string(i ? "," : "") + "\"/v/" + std::to_string(i) + "\"";
    seventeen += "]}";
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {seventeen, "The recent video file has too many entries and was not changed"},
        {"{\"schema_version\":2,\"paths\":[]}", "The recent video file version is unsupported and was not changed"},
        {"{\"schema_version\":1,\"paths\":[],\"extra\":1}", "Cannot parse recent videos; the file was not changed: "},
        {"{\"schema_version\":1,\"paths\":[\"a.mp4\"]}", "Recent videos need valid absolute paths"},
        {"{\"schema_version\":1,\"paths\":[\"/a\"]\xff}", "The recent video file is not valid UTF-8 and was not changed"},
        {std::string(kRecentVideoFileBytes + 1, ' '), "The recent video file is too large and was not changed"},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        // All four operations run on the same damaged text before it is compared again below, so
        // even clearing must refuse instead of replacing the file.
        for (const auto& result : {read_recent_video_file(file), record_recent_video(file, "/x.mp4"),
                                   remove_recent_video(file, "/x.mp4"), clear_recent_videos(file)}) {
            ASSERT_FALSE(result.has_value()) << c.error;
            // Only the start is compared, because the parse message continues with details after
            // its colon.
            EXPECT_TRUE(result.error().message().en.starts_with(c.error)) << result.error().message().en;
        }
        EXPECT_EQ(file_text(file), c.text);
    }
    // Exact repeats are read once, names that differ in case are two videos; a leading byte-order
    // mark is skipped.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "\xEF\xBB\xBF{\"schema_version\":1,\"paths\":[\"/a/B.mp4\",\"/A/b.MP4\",\"/a/B.mp4\",\"/c.mp4\"]}";
    // Four stored paths become three: the repeated /a/B.mp4 is dropped and its first position
    // kept.
    EXPECT_EQ(*read_recent_video_file(file), (RecentVideos{"/a/B.mp4", "/A/b.MP4", "/c.mp4"}));
}

}  // namespace
}  // namespace brivanta::video
