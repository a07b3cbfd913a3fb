#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.hpp"

// The wall-clock time that file names are written with, and the small date and time format
// language of their templates ("yyyy-MM-dd HH:mm", quoted literals, one-letter standard patterns).
namespace brivanta::save {

using core::Result;

// Local time without a weekday (the weekday is computed from the date where a format asks).
struct LocalDateTime {
    std::uint16_t year = 1;
    std::uint8_t month = 1;
    std::uint8_t day = 1;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint16_t millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The fixed time at which rules are test-rendered: 2026-09-04 15:30:22.123.
inline constexpr LocalDateTime kSampleTime{2026, 9, 4, 15, 30, 22, 123};

// The system's local time now (the time zone rules of the process, through localtime_r).
LocalDateTime current_local_time();

// Year 1-9999, a real day of that month (Gregorian leap years), hour 0-23, minute and second 0-59,
// millisecond 0-999.
Result<void> check_local_date_time(const LocalDateTime& time);

// 0 = Sunday.
unsigned weekday_of(const LocalDateTime& time);

// The time written in `format`: runs of the letters y M d H h m s f F t g select fields, quoted
// text (apostrophes or double quotes) and characters after a backslash are copied, "%" makes the
// next character a one-letter field, and a format of one character is first replaced by its
// standard pattern ("d" is "MM/dd/yyyy"). Any other ASCII letter is refused, so English words
// must be quoted. Month and weekday names are English whatever the interface language.
Result<std::string> format_local_date_time(const LocalDateTime& time, std::string_view format);

}  // namespace brivanta::save
