/*
 * Checks the calendar fields, day labels, sizes and durations that the library shows as text.
 * Times are given as seconds since the epoch with an explicit UTC offset, so the results do not
 * depend on the machine's time zone.
 */
#include <gtest/gtest.h>

#include "library/library_text.hpp"

namespace brivanta::library {
namespace {

using std::chrono::system_clock;

system_clock::time_point at(std::int64_t seconds) { return system_clock::time_point{std::chrono::seconds(seconds)}; }

TEST(LocalDateTime, CalendarFieldsWithTheOffset) {
    // 2026-03-05 23:30:00 UTC, a Thursday; two hours east it is Friday 01:30 on the 6th.
    const auto utc = local_date_time_at(at(1'772'753'400), std::chrono::seconds(0));
    ASSERT_TRUE(utc);
    // The second field numbers the local day from 1970-01-01, and the last is the weekday, 4 for
    // Thursday.
    EXPECT_EQ(*utc, (LocalDateTime{2026, 20'517, 3, 5, 23, 30, 4}));
    const auto east = local_date_time_at(at(1'772'753'400), std::chrono::hours(2));
    EXPECT_EQ(*east, (LocalDateTime{2026, 20'518, 3, 6, 1, 30, 5}));
    EXPECT_EQ(format_library_date_time(*east), "2026-03-06 01:30");
    EXPECT_FALSE(local_date_time_at(at(-1), std::chrono::seconds(0)));
    // The offset is applied before the check for 1970: 100 s less an hour is negative.
    EXPECT_FALSE(local_date_time_at(at(100), std::chrono::hours(-1)));
}

TEST(LibraryDayLabel, TodayYesterdayWeekdaysAndDates) {
    const auto today = *local_date_time_at(at(1'772'753'400), std::chrono::seconds(0)); // Thu 2026-03-05
    struct Case {
        std::int64_t days_back;
        const char* zh;
        const char* en;
    };
    // Two to six days back give a weekday; seven would repeat today's, so a date is used. A future
    // day gets a date as well, and another year adds the year.
    for (const Case c : {Case{0, "今天", "Today"}, Case{1, "昨天", "Yesterday"}, Case{2, "周二", "Tuesday"},
                         Case{6, "周五", "Friday"}, Case{7, "2月26日", "Feb 26"}, Case{-1, "3月6日", "Mar 6"},
                         Case{70, "2025年12月25日", "Dec 25, 2025"}}) {
        SCOPED_TRACE(c.days_back);
        const auto item = *local_date_time_at(at(1'772'753'400 - c.days_back * 86'400), std::chrono::seconds(0));
        const auto label = library_day_label(item, today);
        EXPECT_EQ(label.zh, c.zh);
        EXPECT_EQ(label.en, c.en);
    }
}

TEST(LibraryTextForms, SizesAndDurations) {
    // The unit follows the byte count before rounding, so one byte short of 1 MB reads 1024 KB.
    const std::pair<std::uint64_t, const char*> sizes[] = {
        {1023, "1023 B"}, {1024, "1 KB"}, {1'048'575, "1024 KB"}, {1'048'576, "1.0 MB"},
        {1'073'741'823, "1024.0 MB"}, {1'073'741'824, "1.00 GB"}, {3'500'000, "3.3 MB"}};
    for (const auto& [bytes, text] : sizes) EXPECT_EQ(format_library_size(bytes), text) << bytes;
    // Hours appear from 3600 s on and do not roll over into days: 100000 s is 27 h 46 min 40 s.
    const std::pair<std::uint64_t, const char*> durations[] = {
        {5, "0:05"}, {3599, "59:59"}, {3600, "1:00:00"}, {100'000, "27:46:40"}};
    for (const auto& [seconds, text] : durations) EXPECT_EQ(format_library_duration(seconds), text) << seconds;
}

}  // namespace
}  // namespace brivanta::library
