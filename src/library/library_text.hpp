#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"

// How the library words its items' dates, sizes and durations, and the local calendar day that
// groups them.
namespace brivanta::library {

struct LocalDateTime {
    std::int64_t year = 1970;
    std::int64_t day_number = 0; // local days since 1970-01-01
    std::uint32_t month = 1;
    std::uint32_t day = 1;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t weekday = 4; // 0 Sunday
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The local calendar form of `time` with the given offset of local time from UTC; none for a time
// (or a local time) before 1970.
std::optional<LocalDateTime> local_date_time_at(std::chrono::system_clock::time_point time, std::chrono::seconds utc_offset);
// The same in the system's time zone for that instant.
std::optional<LocalDateTime> local_date_time_of(std::chrono::system_clock::time_point time);

// "今天"/"Today", "昨天"/"Yesterday", the weekday for two to six days back, else the date
// ("3月5日"/"Mar 5" this year, "2025年3月5日"/"Mar 5, 2025" another).
core::BilingualText library_day_label(const LocalDateTime& item, const LocalDateTime& today);
// "2026-03-05 09:07".
std::string format_library_date_time(const LocalDateTime& time);
// "0:05", "59:59", "1:00:00".
std::string format_library_duration(std::uint64_t seconds);
// "512 B", "1 KB", "1.0 MB", "1.00 GB".
std::string format_library_size(std::uint64_t bytes);

}  // namespace brivanta::library
