/*
 * Runs queries against four fixed items and lays out rows of cards from their aspect ratios. For a
 * query, found() rebuilds the items, passes today's date or none, and returns one mark per item,
 * so 0100 means that the pin alone matched. The row layout test works from plain numbers and
 * shares nothing with the search.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/card_rows.hpp"
#include "library/library_search.hpp"
#include "settings/ui_language.hpp"
#include "support/language_scope.hpp"

namespace brivanta::library {
namespace {

using std::chrono::system_clock;
using testing::LanguageScope;

constexpr std::int64_t kToday = 1'772'712'000; // 2026-03-05 12:00 UTC, a Thursday: the same day east or west of it

system_clock::time_point at(std::int64_t seconds) { return system_clock::time_point{std::chrono::seconds(seconds)}; }

LibraryItem item(std::string key, LibraryItemKind kind, std::int64_t seconds, std::optional<PixelSize> size) {
    LibraryItem made;
    made.key = std::move(key);
    made.kind = std::move(kind);
    made.time = at(seconds);
    made.pixel_size = size;
    return made;
}

// Against Thursday 5 March the capture is from yesterday and the recording from Monday, three days
// back. The external image lies one day before the epoch and has × in its name, for the cases on
// missing dates and on × matching x.
std::vector<LibraryItem> items() {
    CaptureItem capture;
    capture.shot.path = "/shots/Shot_A.png";
    PinItem pin;
    pin.pin_id = "p";
    pin.group_name = "Work";
    recording::RecordingItem take;
    take.path = "/rec/Meeting.mp4";
    take.file_name = "Meeting.mp4";
    ExternalImageItem old;
    old.path = "/pics/old×pic.png";
    return {item("shot:a", capture, kToday - 86'400, PixelSize{1920, 1080}), item("pin:p", pin, kToday, std::nullopt),
            item("rec:m", take, kToday - 3 * 86'400, PixelSize{1280, 720}), item("file:o", old, -86'400, std::nullopt)};
}

// Which of the four items (capture, pin, recording, pre-1970 image) a query finds.
std::string found(std::string_view query, bool with_today) {
    // Without today's date the word "today" finds nothing, even for an item of that day.
    const auto today = with_today ? local_date_time_of(at(kToday)) : std::nullopt;
    std::string marks;
    for (const auto& item : items()) marks += library_item_matches_search(item, query, today) ? '1' : '0';
    return marks;
}

TEST(LibrarySearch, EveryWordOccursInTheItemsText) {
    const LanguageScope english(settings::UiLanguage::english);
    struct Case {
        const char* query;
        bool with_today;
        const char* marks;
    };
    // A query of nothing but white space, U+3000 included, matches all four. Otherwise the words
    // must meet in one item: "pin 1920x1080" finds none, since the pin has no size. Dates match
    // with slashes or dashes, and neither letter case nor × against x makes a difference.
    for (const Case c : {Case{"", true, "1111"}, Case{" \t\u3000", true, "1111"}, Case{"1920×1080", true, "1000"},
                         Case{"2026/03/04", true, "1000"}, Case{"2026-03-02", true, "0010"}, Case{"today pin", true, "0100"},
                         Case{"today pin", false, "0000"}, Case{"Yesterday", true, "1000"}, Case{"monday", true, "0010"},
                         Case{"  MEETING  ", true, "0010"}, Case{"work PIN", true, "0100"}, Case{"shot_a.png", true, "1000"},
                         Case{"pin 1920x1080", true, "0000"}, Case{"oldxpic", true, "0001"}, Case{"OLD×PIC.PNG", true, "0001"},
                         Case{"1969", true, "0000"}, Case{"1280x720 recording", true, "0010"}}) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(found(c.query, c.with_today), c.marks);
    }
}

TEST(LibrarySearch, DayWordsAndLabelsFollowTheInterfaceLanguage) {
    const LanguageScope chinese(settings::UiLanguage::chinese);
    EXPECT_EQ(found("今天 贴图", true), "0100");
    EXPECT_EQ(found("周一 录屏", true), "0010");
    EXPECT_EQ(found("today", true), "0000");
    // An item before 1970 has no date part at all.
    EXPECT_EQ(library_item_search_text(items()[3], local_date_time_of(at(kToday))), "old×pic 外部图片 old×pic.png");
}

TEST(JustifiedCardRows, RowsCloseAtTheWidthAndTheLastKeepsTheTarget) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float three[] = {1.5f, 1.5f, 1.5f};
    // 4.5 × 200 plus two gaps of 8 is 916, short of 1000, so the row stays open and keeps the
    // target height.
    EXPECT_EQ(layout_justified_rows(three, 1000, 200, 8), (std::vector<JustifiedRow>{{0, 3, 200}}));
    const float four[] = {1.5f, 1.5f, 1.5f, 1.5f, 2.0f};
    const auto rows = layout_justified_rows(four, 1000, 200, 8);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].start, 0U);
    EXPECT_EQ(rows[0].end, 4U);
    // The fourth card brings the row to 1224, past 1000, so it closes. Its height is the width
    // less three gaps, 976, divided by the aspect sum 6, about 162.7.
    EXPECT_NEAR(rows[0].height, 976.0 / 6.0, 1e-3);
    EXPECT_EQ(rows[1], (JustifiedRow{4, 5, 200}));
    // 10 counts as 2.4, 0.1 as 0.6 and a missing aspect as 1: 5.5 × 200 + 24 reaches 1000 at the fourth.
    const float odd[] = {10.0f, 0.1f, nan, 1.5f};
    const auto clamped = layout_justified_rows(odd, 1000, 200, 8);
    ASSERT_EQ(clamped.size(), 1U);
    EXPECT_EQ(clamped[0].end, 4U);
    EXPECT_NEAR(clamped[0].height, 976.0 / 5.5, 1e-3);
    const float wide[] = {2.4f};
    // One card closes the row at once, and 1 / 2.4 would be about 0.42 high; the height is held at
    // 1.
    EXPECT_EQ(layout_justified_rows(wide, 1, 200, 8), (std::vector<JustifiedRow>{{0, 1, 1.0f}}));
    EXPECT_TRUE(layout_justified_rows({}, 1000, 200, 8).empty());
    // Infinity counts as a missing aspect and gives 1, not the upper limit 2.4.
    EXPECT_EQ(clamp_card_aspect(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(clamp_card_aspect(0.59f), 0.6f);
    EXPECT_EQ(clamp_card_aspect(1.7f), 1.7f);
}

}  // namespace
}  // namespace brivanta::library
