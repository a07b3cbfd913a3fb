/*
 * Checks how a batch of recording items turns into library entries: their order, their keys, and
 * what stands in when a side or the modification time is unknown.
 */
#include <gtest/gtest.h>

#include "main_window/library.hpp"

namespace brivanta::main_window {
namespace {

using std::chrono::system_clock;

TEST(MakeRecordingEntries, KeepsOrderAndFillsMissingFacts) {
    const system_clock::time_point written{std::chrono::seconds(1'700'000'000)};
    const std::vector<recording::RecordingItem> items = {
        {"/rec/a.mp4", "a.mp4", 1920, 1080, std::chrono::seconds(3), 4096, written},
        {"/rec/b.mp4", "b.mp4", 640, std::nullopt, std::nullopt, 10, std::nullopt},
        {"/rec/\xff.mp4", "\xEF\xBF\xBD.mp4", std::nullopt, 480, std::nullopt, 20, std::nullopt},
    };
    // The default entry already there moves the results to indexes 1 to 3, so a call that cleared
    // the vector first would leave 3 entries instead of 4.
    std::vector<LibraryItem> entries(1); // appended to, never replaced
    make_recording_entries(items, entries);
    ASSERT_EQ(entries.size(), 4U);

    EXPECT_EQ(entries[1].key, "rec:/rec/a.mp4");
    EXPECT_EQ(entries[1].size_bytes, 4096U);
    EXPECT_TRUE(entries[1].title.empty());
    EXPECT_EQ(std::get<recording::RecordingItem>(entries[1].kind), items[0]);
    EXPECT_EQ(entries[1].time, written);
    EXPECT_EQ(entries[1].pixel_size, (PixelSize{1920, 1080}));

    // Without a modification time the Unix epoch; with one side unknown no pixel size.
    EXPECT_EQ(entries[2].time, system_clock::time_point{});
    EXPECT_EQ(system_clock::to_time_t(entries[2].time), 0);
    EXPECT_FALSE(entries[2].pixel_size);
    EXPECT_FALSE(entries[3].pixel_size);
    // The lone 0xFF byte of the path can't occur in UTF-8; the key carries U+FFFD in its place.
    EXPECT_EQ(entries[3].key, "rec:/rec/\xEF\xBF\xBD.mp4");
}

}  // namespace
}  // namespace brivanta::main_window
