/*
 * Converts recordings, external images and pin records into LibraryItem values and checks the
 * fields that come out. Keys carry a prefix for the source (rec:, file:, pin:) followed by its
 * path or id, and they break ties when items are sorted by time. The title field may stay empty;
 * library_item_title then works out the text to show from the kind's data. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "library/library_item.hpp"

namespace brivanta::library {
namespace {

using std::chrono::system_clock;

TEST(MakeRecordingEntries, KeepsOrderAndFillsMissingFacts) {
    const system_clock::time_point written{std::chrono::seconds(1'700'000'000)};
    const std::vector<recording::RecordingItem> items = {
        {"/rec/a.mp4", "a.mp4", 1920, 1080, std::chrono::seconds(3), 4096, written},
        {"/rec/b.mp4", "b.mp4", 640, std::nullopt, std::nullopt, 10, std::nullopt},
        {"/rec/\xff.mp4", "\xEF\xBF\xBD.mp4", std::nullopt, 480, std::nullopt, 20, std::nullopt},
    };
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
    // The byte 0xFF cannot occur in UTF-8, so the key holds U+FFFD in its place and cannot be
    // turned back into the path.
    EXPECT_EQ(entries[3].key, "rec:/rec/\xEF\xBF\xBD.mp4");
}


// Linux file names differ by letter case: two such files are two items, never one key.
TEST(ExternalImageKey, KeepsThePathExactly) {
    const auto upper = external_image_to_item("/Photos/A.PNG", 1, std::nullopt, {1, 1});
    const auto lower = external_image_to_item("/photos/a.png", 1, std::nullopt, {1, 1});
    EXPECT_EQ(upper.key, "file:/Photos/A.PNG");
    EXPECT_EQ(lower.key, "file:/photos/a.png");
    EXPECT_EQ(library_item_title(upper).en, "A");
}

TEST(PinIdCreatedTime, ReadsOnlyThirtyTwoHexDigitsBelowTwoToTheSixtyFour) {
    struct Case {
        std::string id;
        std::optional<std::int64_t> nanos;
    };
    // After the prefix come 32 characters in either letter case, and a further part after a dash
    // is ignored. A leading plus may stand for one of the 32. The value must fit 64 bits, so a one
    // followed by sixteen zeros is refused.
    const std::vector<Case> cases = {
        {"pin-0000000000000000179f2a3b4c5d6e7f", 0x179f2a3b4c5d6e7fLL},
        {"pin-0000000000000000179F2A3B4C5D6E7F-x", 0x179f2a3b4c5d6e7fLL},
        {"pin-+000000000000000179f2a3b4c5d6e7f", 0x179f2a3b4c5d6e7fLL},
        {"pin-000000000000000179f2a3b4c5d6e7f", std::nullopt},   // 31 digits
        {"pin-00000000000000000179f2a3b4c5d6e7f", std::nullopt}, // 33 digits
        {"pin-0000000000000000179f2a3b4c5d6e7g", std::nullopt},
        {"pin-00000000000000010000000000000000", std::nullopt}, // 2^64
        {"0000000000000000179f2a3b4c5d6e7f", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto time = pin_id_created_time(c.id);
        ASSERT_EQ(time.has_value(), c.nanos.has_value());
        if (c.nanos) {
            // Exact equality needs a system_clock that ticks in nanoseconds, as in libstdc++; a
            // coarser one would lose the last digits.
            EXPECT_EQ(std::chrono::duration_cast<std::chrono::nanoseconds>(time->time_since_epoch()).count(), *c.nanos);
        }
    }
}

TEST(PinRecordToItem, TitleGroupStateAndTime) {
    pin::PinRecord record;
    // This id has no 32 digits to read a time from, so the item's time has to come from
    // updated_ms, 1500 ms after the epoch.
    record.id = "pin-zz";
    record.group_id = "g2";
    // This title counts as none: the item's title stays empty and "Untitled pin" is shown, while
    // "贴图 2" further down is kept.
    record.title = "贴图";
    record.status = "active";
    record.placement = {5, 6, 300, 200};
    record.updated_ms = 1'500;
    const std::vector<pin::WireGroup> groups = {{"g1", "One"}, {"g2", "Two"}};
    auto item = pin_record_to_item(record, groups, {"pin-zz"});
    EXPECT_EQ(item.key, "pin:pin-zz");
    EXPECT_EQ(item.title, "");
    EXPECT_EQ(library_item_title(item).en, "Untitled pin");
    EXPECT_EQ(item.time, system_clock::time_point{std::chrono::milliseconds(1'500)});
    EXPECT_EQ(item.pixel_size, (PixelSize{300, 200}));
    EXPECT_FALSE(item.size_bytes);
    const auto& pin = std::get<PinItem>(item.kind);
    EXPECT_EQ(pin.group_name, "Two");
    EXPECT_EQ(pin.state, PinItemState::on_screen);
    // The set still names the pin as on screen, but the closed status wins. A group id missing
    // from the list gives an empty name.
    record.status = "closed";
    record.title = "贴图 2";
    record.group_id = "gone";
    item = pin_record_to_item(record, groups, {"pin-zz"});
    EXPECT_EQ(std::get<PinItem>(item.kind).state, PinItemState::closed);
    EXPECT_EQ(std::get<PinItem>(item.kind).group_name, "");
    EXPECT_EQ(library_item_title(item).zh, "贴图 2");
}

TEST(CompareLibraryItems, NewerFirstThenKeyBytes) {
    const system_clock::time_point t{std::chrono::seconds(10)};
    std::vector<LibraryItem> items(5);
    const std::pair<const char*, system_clock::time_point> facts[] = {
        {"rec:xy", t}, {"pin:b", t}, {"rec:x", t}, {"pin:a", t}, {"shot:z", t + std::chrono::nanoseconds(1)}};
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].key = facts[i].first;
        items[i].time = facts[i].second;
    }
    // The sort is not stable, so the four items at time t get a fixed order from their keys alone.
    // Bytes compare upwards and a prefix comes first: rec:x before rec:xy.
    std::ranges::sort(items, compare_library_items);
    std::vector<std::string> keys;
    for (const auto& item : items) keys.push_back(item.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"shot:z", "pin:a", "pin:b", "rec:x", "rec:xy"}));
}

// Just the last suffix is dropped, so clip.final.mp4 gives clip.final. A name whose only dot
// leads, such as .mp4, is kept whole.
TEST(LibraryItemTitle, RecordingStems) {
    for (const auto& [name, title] : std::vector<std::pair<std::string, std::string>>{
             {"clip.final.mp4", "clip.final"}, {".mp4", ".mp4"}, {"plain", "plain"}, {"..", ".."}}) {
        std::vector<LibraryItem> entries;
        const recording::RecordingItem recording{"/r/" + name, name, {}, {}, {}, 1, {}};
        make_recording_entries(std::span(&recording, 1), entries);
        EXPECT_EQ(library_item_title(entries[0]).en, title) << name;
    }
}

}  // namespace
}  // namespace brivanta::library
