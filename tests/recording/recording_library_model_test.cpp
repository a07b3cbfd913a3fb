/*
 * Covers the way from a folder of files to the list a user sees. Names are filtered first, the
 * files that pass are probed for size and length, and the result is ordered with the newest first.
 * What was left out is counted in a scan report, which is turned into warning lines in English and
 * Chinese. The listing test runs these steps together on real files, while the others check the
 * name rule, the order and the warnings on their own.
 */
#include "recording/recording_library_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/published_recording.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

TEST(RecordingLibrary, FinishedRecordingNames) {
    struct Case {
        const char* name;
        bool finished;
    };
    // Marker words count when they stand apart, not inside a longer word: "clip_mix" is refused
    // but "my-mixtape" and "temple" pass. Case makes no difference, for the markers or for the
    // extension. A name with a path separator or with bytes that are not valid UTF-8 is refused
    // too.
    for (const Case c : {Case{"Recording_2026-12-28.mp4", true}, Case{"clip.MP4", true}, Case{"my-mixtape.mp4", true},
                         Case{"录屏 1.mp4", true}, Case{"clip_mix.mp4", false}, Case{"a.MIX.mp4", false},
                         Case{"clip.gif.mp4", false}, Case{"clip.wav.MP4", false}, Case{".brivanta-volume-save-1.mp4", false},
                         Case{".Brivanta-x.mp4", false}, Case{"take partial.mp4", false}, Case{"take-Preview.mp4", false},
                         Case{"视频预览.mp4", false}, Case{"未完成录制.mp4", false}, Case{"clip.mkv", false}, Case{"mp4", false},
                         Case{"a/b.mp4", false}, Case{"..", false}, Case{"bad\xff.mp4", false}, Case{"temple.mp4", true}}) {
        EXPECT_EQ(is_finished_recording_name(c.name), c.finished) << c.name;
    }
}

TEST(RecordingLibrary, OrdersNewestFirstThenByName) {
    using std::chrono::seconds;
    const std::chrono::system_clock::time_point t{seconds(1'800'000'000)};
    const auto item = [](const char* path, const char* name, std::chrono::system_clock::time_point when) {
        RecordingItem r;
        r.path = path;
        r.file_name = name;
        r.modified = when;
        r.size_bytes = 1;
        return r;
    };
    std::vector<RecordingItem> items = {item("/b/B.mp4", "B.mp4", t), item("/a/a.mp4", "a.mp4", t - seconds(5)),
                                        item("/a/b.mp4", "b.mp4", t), item("/z/B.mp4", "B.mp4", t),
                                        item("/n/new.mp4", "new.mp4", t + seconds(1))};
    // compare_recording_items gives a three-way result, and a negative one puts x first.
    std::ranges::sort(items, [](const auto& x, const auto& y) { return compare_recording_items(x, y) < 0; });
    std::vector<std::string> order;
    for (const auto& i : items) order.push_back(i.path.string());
    // b < B by lower case is a tie; "B.mp4" < "b.mp4" by bytes; then the path.
    EXPECT_EQ(order, (std::vector<std::string>{"/n/new.mp4", "/b/B.mp4", "/z/B.mp4", "/a/b.mp4", "/a/a.mp4"}));
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(RecordingLibrary, ListsFinishedRecordingsWithTheirSizeAndLength) {
    testing::TempDataDir dir;
    const auto folder = recordings_folder(dir.path());
    // Also creates the recordings folder itself. The inner directory must appear neither in the
    // list nor in the skipped count.
    std::filesystem::create_directories(folder / ".brivanta-recording-1-0");
    ASSERT_TRUE(testing::write_published_recording(folder / "take.mp4", 96, 64, 30));
    std::filesystem::copy_file(folder / "take.mp4", folder / "clip_mix.mp4");  // a remix: not listed
    write_bytes(folder / "broken.mp4", "not an mp4 at all");                    // skipped
    write_bytes(folder / "empty.mp4", "");                                      // ignored
    std::filesystem::create_symlink(folder / "take.mp4", folder / "link.mp4");  // skipped

    // The counter starts at 1 and never drops below zero, so this callback never cancels the scan.
    int asks = 0;
    // The folder is passed twice and one path does not exist. The take must still be listed once,
    // and the missing folder must add no warning.
    auto list = build_recordings_list({folder, dir.path() / "missing", folder}, [&] { return ++asks < 0; });
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->items.size(), 1u);
    const RecordingItem& take = list->items[0];
    EXPECT_EQ(take.path, folder / "take.mp4");
    EXPECT_EQ(take.file_name, "take.mp4");
    EXPECT_EQ(take.width, 96u);
    EXPECT_EQ(take.height, 64u);
    ASSERT_TRUE(take.duration.has_value());
    // 30 frames were written, one second at 30 frames a second.
    EXPECT_NEAR(static_cast<double>(take.duration->count()) / 1e9, 1.0, 0.05);
    EXPECT_EQ(take.size_bytes, std::filesystem::file_size(folder / "take.mp4"));
    EXPECT_FALSE(list->truncated);
    ASSERT_EQ(list->warnings.size(), 1u);
    // The two are broken.mp4 and link.mp4. The remix and the empty file are passed over without
    // being counted.
    EXPECT_EQ(list->warnings[0].en, "Skipped 2 incomplete, invalid, or over-budget files.");

    // A cancelled scan returns no list at all, not the part read so far.
    EXPECT_FALSE(build_recordings_list({folder}, [] { return true; }).has_value());
}

TEST(RecordingLibrary, WarningLinesInTheirOrder) {
    // Sets each condition with its own number, so that a swapped count or line shows up in the
    // comparison.
    RecordingScanReport report;
    report.scan_limit = true;
    report.candidate_limit = true;
    report.skipped = 3;
    report.missing = 2;
    report.changed = 1;
    report.read_errors = 4;
    report.first_read_error = "disk on fire";
    std::vector<std::string> en, zh;
    // The comma makes both pushes one loop body, so the two lists stay in step.
    for (const auto& line : recording_scan_warnings(report)) en.push_back(line.en), zh.push_back(line.zh);
    EXPECT_EQ(en, (std::vector<std::string>{"The 4096-item scan limit was reached; results cover inspected items only.",
                                            "Only the newest 200 inspected candidates are shown; incomplete items aren't replaced.",
                                            "Skipped 3 incomplete, invalid, or over-budget files.", "Removed 2 missing files.",
                                            "Skipped 1 files that changed; refresh to check again.", "Couldn't read 4 items: disk on fire"}));
    EXPECT_EQ(zh.back(), "4 项读取失败：disk on fire");
    // A report with nothing to tell gives no lines.
    EXPECT_TRUE(recording_scan_warnings({}).empty());
}

}  // namespace
}  // namespace brivanta::recording
