/*
 * Reads the system clock as local calendar fields and writes such a time through a small pattern
 * language. format_local_date_time checks the time first, because the month table is indexed from
 * it without further tests, then checks the pattern and expands a standard one. It walks the
 * pattern from left to right, each step consuming a quoted section, a percent pair, an escape, a
 * run of one letter or a single plain byte. field_text supplies the text of the letter fields, and
 * a failure returns an error without the partial text.
 */
#include "save/local_date_time.hpp"

#include <array>
#include <ctime>

#include <fmt/format.h>

#include "settings/text_rules.hpp"

namespace brivanta::save {
namespace {

constexpr std::array<std::string_view, 12> kMonthNames{"January", "February", "March",     "April",
                                                       "May",     "June",     "July",      "August",
                                                       "September", "October", "November", "December"};
constexpr std::array<std::string_view, 7> kWeekdayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                         "Thursday", "Friday", "Saturday"};

core::Error unsupported_format() {
    return core::Error::bad_input({"日期格式无效或不支持；请使用 yyyy_MM_dd_HH_mm_ss 等格式，字面英文请加引号",
                                   "Invalid or unsupported date format; use a format such as yyyy_MM_dd_HH_mm_ss "
                                   "and quote literal letters"});
}
core::Error missing_escape() {
    return core::Error::bad_input({"日期格式转义缺少字符", "An escape in the date format is missing its character"});
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool is_leap_year(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned days_in_month(unsigned year, unsigned month) {
    constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// `run` is a minimum width, not a limit: 7 with run 2 gives "07", and 12 with run 1 still gives
// "12".
std::string padded(unsigned value, std::size_t run) { return fmt::format("{:0{}}", value, run); }

// The one-character formats that stand for a whole pattern.
std::string_view standard_pattern(char letter) {
    switch (letter) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M': return "MMMM dd";
    // The T is quoted because field_text refuses it as a letter field.
    case 's': return "yyyy-MM-dd'T'HH:mm:ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'y':
    case 'Y': return "yyyy MMMM";
    // An empty result tells the caller to read the character as an ordinary pattern, so "H" alone
    // is the hour without padding.
    default: return {};
    }
}

// The text of the field that `run` repetitions of `letter` select.
Result<std::string> field_text(const LocalDateTime& time, char letter, std::size_t run) {
    const auto fraction = [&](bool trim) {
        // Builds seven digits, the milliseconds plus four zeros, and cuts them to `run` without
        // rounding: 123 ms with run 2 gives "12". With trimming, 120 ms and run 3 gives "12", and
        // 0 ms gives empty text.
        std::string digits = fmt::format("{:03}0000", time.millisecond).substr(0, run);
        if (trim) {
            while (!digits.empty() && digits.back() == '0') digits.pop_back();
        }
        return digits;
    };
    switch (letter) {
    case 'y':
        // One or two letters keep the last two digits of the year: 2005 gives "5" for "y" and "05"
        // for "yy". Longer runs than a case accepts break out to the refusal after the switch.
        if (run <= 2) return padded(time.year % 100, run);
        if (run <= 4) return padded(time.year, run);
        break;
    case 'M':
        if (run <= 2) return padded(time.month, run);
        if (run == 3) return std::string(kMonthNames[time.month - 1].substr(0, 3));
        if (run == 4) return std::string(kMonthNames[time.month - 1]);
        break;
    case 'd':
        if (run <= 2) return padded(time.day, run);
        if (run == 3) return std::string(kWeekdayNames[weekday_of(time)].substr(0, 3));
        if (run == 4) return std::string(kWeekdayNames[weekday_of(time)]);
        break;
    case 'H':
        if (run <= 2) return padded(time.hour, run);
        break;
    case 'h':
        // Hours 0 and 12 both read 12 on a twelve-hour clock, and 15 becomes 3.
        if (run <= 2) return padded(time.hour % 12 == 0 ? 12 : time.hour % 12, run);
        break;
    case 'm':
        if (run <= 2) return padded(time.minute, run);
        break;
    case 's':
        if (run <= 2) return padded(time.second, run);
        break;
    case 'f':
    case 'F':
        if (run <= 7) return fraction(letter == 'F');
        break;
    case 't':
        if (run == 1) return std::string(time.hour < 12 ? "A" : "P");
        if (run == 2) return std::string(time.hour < 12 ? "AM" : "PM");
        break;
    case 'g':
        // The era needs no test, since check_local_date_time admits no year below 1.
        if (run <= 2) return std::string("A.D.");
        break;
    default: break;
    }
    return unsupported_format();
}

// Compares ranges directly instead of asking the locale, so the bytes of a multi-byte UTF-8
// character don't count as letters.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

LocalDateTime current_local_time() {
    // One clock reading supplies both the seconds and the milliseconds, so the two can't come from
    // different moments.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    // std::tm counts years from 1900 and months from 0. The division drops the rest of the
    // nanoseconds, so 999,999,999 gives 999 and stays within the allowed range.
    return {static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint8_t>(local.tm_mon + 1),
            static_cast<std::uint8_t>(local.tm_mday),        static_cast<std::uint8_t>(local.tm_hour),
            static_cast<std::uint8_t>(local.tm_min),
            // A leap second (60) is written as the last ordinary second.
            static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
            static_cast<std::uint16_t>(now.tv_nsec / 1'000'000)};
}

Result<void> check_local_date_time(const LocalDateTime& time) {
    // The month is tested before days_in_month runs, because that function uses month - 1 as a
    // table index; the && chain stops at the first failed test.
    const bool valid = time.year >= 1 && time.year <= 9999 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
                       time.day <= days_in_month(time.year, time.month) && time.hour <= 23 && time.minute <= 59 &&
                       time.second <= 59 && time.millisecond <= 999;
    if (!valid) return core::Error::bad_input({"文件名日期或时间无效", "Invalid date or time in the file name"});
    return core::ok();
}

unsigned weekday_of(const LocalDateTime& time) {
    constexpr std::array<unsigned, 12> kOffsets{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, which puts the leap day at the end of the
    // counted year. For 2026-09-04 the sum is 2026 + 506 - 20 + 5 + 4 + 4 = 2525, and 2525 % 7 =
    // 5, a Friday.
    const unsigned y = time.month < 3 ? time.year - 1u : time.year;
    return (y + y / 4 - y / 100 + y / 400 + kOffsets[time.month - 1] + time.day) % 7;
}

Result<std::string> format_local_date_time(const LocalDateTime& time, std::string_view format) {
    BRIVANTA_TRY_VOID(check_local_date_time(time));
    // The limit counts bytes, so a Chinese character in the pattern usually takes three. Braces
    // are refused even within quotes; a template can't deliver one anyway, because its
    // placeholders end at the first brace.
    if (format.empty() || format.size() > 256 || settings::has_control_character(format) ||
        format.find_first_of("{}") != std::string_view::npos) {
        return core::Error::bad_input({"日期格式不能为空或包含控制字符，且不能超过 256 字节",
                                       "The date format must be non-empty, without control characters, and at most "
                                       "256 bytes"});
    }
    if (format.size() == 1) {
        // Applies to a lone character only: "d" becomes a whole date, while "%d" is just the day.
        // The replacement view points at a string literal, so it outlives the loop below.
        if (const auto pattern = standard_pattern(format.front()); !pattern.empty()) format = pattern;
    }
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '"' || c == '\'') {
            std::size_t at = i + 1;
            for (;; ++at) {
                if (at >= format.size())
                    return core::Error::bad_input({"日期格式引号未闭合", "Unclosed quote in the date format"});
                // Only the kind of quote that opened the section closes it, so "it's" in double
                // quotes keeps its apostrophe. A backslash inside makes the next character
                // literal, even the closing quote.
                if (format[at] == c) break;
                if (format[at] == '\\') {
                    if (++at >= format.size()) return missing_escape();
                }
                out.push_back(format[at]);
            }
            i = at + 1;
        } else if (c == '%') {
            if (i + 1 >= format.size())
                return core::Error::bad_input(
                    {"日期格式 % 后缺少格式字符", "Missing format character after % in the date format"});
            // The field is one letter long whatever follows: on day 4, "%dd" gives "4" and then
            // another "4" from a new run.
            BRIVANTA_TRY(auto text, field_text(time, format[i + 1], 1));
            out += text;
            i += 2;
        } else if (c == '\\') {
            if (i + 1 >= format.size()) return missing_escape();
            // One byte is copied. If it begins a multi-byte character, the remaining bytes pass
            // through the last branch and the character stays whole.
            out.push_back(format[i + 1]);
            i += 2;
        } else if (is_ascii_letter(c)) {
            // A run ends at the first different letter, so "HHmm" gives two fields with no
            // separator between them.
            std::size_t run = 1;
            while (i + run < format.size() && format[i + run] == c) ++run;
            BRIVANTA_TRY(auto text, field_text(time, c, run));
            out += text;
            i += run;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

}  // namespace brivanta::save
