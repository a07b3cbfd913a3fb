/*
 * Turns instants into local calendar fields and words them, along with durations and sizes, for
 * display. The system's UTC offset is looked up first and then applied by plain arithmetic on
 * seconds, so the calendar step itself does not depend on the machine's time zone. Day labels
 * compare the resulting day numbers.
 */
#include "library/library_text.hpp"

#include <time.h>

#include <array>

#include <fmt/format.h>

namespace brivanta::library {
namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Index 0 is Sunday, matching LocalDateTime::weekday; both weekday tables must keep this order.
constexpr std::array<std::string_view, 7> kWeekdaysZh = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr std::array<std::string_view, 7> kWeekdaysEn = {"Sunday", "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};

}  // namespace

// Example: 72,000 s after the epoch at offset +8 h is 100,800 local seconds, so day 1 with 14,400
// s left: 1970-01-02 04:00. The weekday is (1 + 4) % 7 = 5, Friday; the 4 is there because day 0
// was a Thursday.
std::optional<LocalDateTime> local_date_time_at(std::chrono::system_clock::time_point time, std::chrono::seconds utc_offset) {
    // Rounds down, not towards zero, so half a second before 1970 becomes -1 and is rejected
    // below.
    const auto since = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch());
    if (since.count() < 0) return std::nullopt;
    const std::int64_t local = since.count() + utc_offset.count();
    // A negative offset can push an early time below zero, where division and remainder would give
    // wrong fields.
    if (local < 0) return std::nullopt;
    const std::int64_t days = local / kSecondsPerDay;
    const std::int64_t within = local % kSecondsPerDay;
    const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{days}}};
    return LocalDateTime{
        .year = static_cast<int>(date.year()),
        .day_number = days,
        .month = static_cast<unsigned>(date.month()),
        .day = static_cast<unsigned>(date.day()),
        .hour = static_cast<std::uint32_t>(within / 3600),
        .minute = static_cast<std::uint32_t>(within / 60 % 60),
        .weekday = static_cast<std::uint32_t>((days + 4) % 7),
    };
}

std::optional<LocalDateTime> local_date_time_of(std::chrono::system_clock::time_point time) {
    const ::time_t seconds = std::chrono::system_clock::to_time_t(time);
    struct tm local {};
    if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
    // The offset is the one in force at that instant, so summer and winter times each get their
    // own.
    return local_date_time_at(time, std::chrono::seconds(local.tm_gmtoff));
}

// Counts calendar days, not 24-hour spans: 23:59 seen at 00:01 is already yesterday. An item dated
// after today gives a negative `back` and falls through to the date.
core::BilingualText library_day_label(const LocalDateTime& item, const LocalDateTime& today) {
    const std::int64_t back = today.day_number - item.day_number;
    if (back == 0) return {"今天", "Today"};
    if (back == 1) return {"昨天", "Yesterday"};
    // Stops at six because seven days back would carry today's own weekday name.
    if (back >= 2 && back <= 6)
        return {std::string(kWeekdaysZh[item.weekday % 7]), std::string(kWeekdaysEn[item.weekday % 7])};
    const auto month = kMonths[(item.month - 1) % 12];
    if (item.year == today.year) return {fmt::format("{}月{}日", item.month, item.day), fmt::format("{} {}", month, item.day)};
    return {fmt::format("{}年{}月{}日", item.year, item.month, item.day), fmt::format("{} {}, {}", month, item.day, item.year)};
}

std::string format_library_date_time(const LocalDateTime& time) {
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}", time.year, time.month, time.day, time.hour, time.minute);
}

std::string format_library_duration(std::uint64_t seconds) {
    if (seconds < 3600) return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// The unit is chosen from the exact byte count before rounding, so 1,048,575 bytes reads "1024 KB"
// and one byte more "1.0 MB".
std::string format_library_size(std::uint64_t bytes) {
    const double n = static_cast<double>(bytes);
    if (bytes < 1024) return fmt::format("{} B", bytes);
    if (bytes <= 1'048'575) return fmt::format("{:.0f} KB", n / 1024.0);
    if (bytes > 1'073'741'823) return fmt::format("{:.2f} GB", n / 1'073'741'824.0);
    return fmt::format("{:.1f} MB", n / 1'048'576.0);
}

}  // namespace brivanta::library
