/*
 * Finds e-mail addresses, Chinese phone numbers and resident ID numbers in one UTF-8 line and
 * reports them as byte ranges. Each scan walks the line with scan_runs, which cuts out runs of
 * characters that could belong to that kind, and a strict check then accepts or rejects the run as
 * a whole. The three scans work independently, so one stretch of text can be reported twice.
 * drop_overlapping_candidates settles that as a separate step, which scan_sensitive_candidates
 * does not call itself.
 */
#include "ocr/sensitive/sensitive_patterns.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>

#include "ocr/graphemes.hpp"

namespace brivanta::ocr {

namespace {

// These limits count bytes, not characters: a full-width colon uses up three of the 24 gap bytes.
constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::size_t kMaxPhoneBytes = 40;
constexpr std::size_t kMaxKeywordGap = 24;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_alnum(char c) { return is_digit(c) || is_letter(c); }
bool all_digits(std::string_view s) { return !s.empty() && std::ranges::all_of(s, is_digit); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Includes '@' so that a run holds a whole address; is_local_char takes it out again for the part
// in front.
bool is_email_char(char c) { return is_alnum(c) || c == '%' || c == '+' || c == '-' || c == '.' || c == '@' || c == '_'; }
bool is_local_char(char c) { return is_email_char(c) && c != '@'; }
bool is_phone_char(char c) { return is_digit(c) || c == ' ' || c == '(' || c == ')' || c == '+' || c == '-'; }
// A phone number glued to one of these is part of something else.
bool blocks_phone(char c) { return is_alnum(c) || c == '+' || c == '.' || c == '@' || c == '_'; }

bool is_email(std::string_view token) {
    // The split is at the first '@'. A second one ends up in the domain, where no label may
    // contain it, so the token fails.
    const auto at = token.find('@');
    if (at == std::string_view::npos) return false;
    const auto local = token.substr(0, at);
    if (local.empty() || local.size() > 64 || local.front() == '.' || local.back() == '.' ||
        local.find("..") != std::string_view::npos || !std::ranges::all_of(local, is_local_char))
        return false;
    auto domain = token.substr(at + 1);
    std::size_t labels = 0;
    std::string_view last;
    while (true) {
        const auto dot = domain.find('.');
        const auto label = domain.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::ranges::all_of(label, [](char c) { return is_alnum(c) || c == '-'; }))
            return false;
        ++labels;
        last = label;
        if (dot == std::string_view::npos) break;
        domain = domain.substr(dot + 1);
    }
    return labels >= 2 && last.size() >= 2 && std::ranges::all_of(last, is_letter);
}

// True when the text ends with the ASCII letters `word` (any case), which stand alone on the left.
bool ends_with_word(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    const auto tail = text.substr(text.size() - word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
        // Only the text is lowered, so `word` must be passed in lower case.
        if (lower(tail[i]) != word[i]) return false;
    }
    // "hotel" does not count as "tel" because of the "o" before it, while "我的tel" does: the bytes
    // of Chinese characters are not ASCII letters or digits.
    return text.size() == word.size() || !is_alnum(text[text.size() - word.size() - 1]);
}

// Walks back from the number over colons and white space, then asks whether the rest ends with a
// keyword. For "Tel: " it removes the space, then the colon, and finds "Tel".
bool has_phone_keyword(std::string_view before) {
    std::size_t removed = 0;
    while (!before.empty()) {
        // Finds the start of the last UTF-8 character by stepping back over continuation bytes
        // (10xxxxxx). Looking at the last byte alone would miss the full-width colon and wide
        // spaces.
        const std::size_t at = [&] {
            std::size_t i = before.size() - 1;
            while (i > 0 && (static_cast<unsigned char>(before[i]) & 0xC0) == 0x80) --i;
            return i;
        }();
        const auto last = before.substr(at);
        const bool gap = last == ":" || last == "：" || is_white_space_code_point(code_point_at(before, at).value);
        if (!gap) break;
        removed += last.size();
        if (removed > kMaxKeywordGap) return false;
        before = before.substr(0, at);
    }
    return before.ends_with("电话") || before.ends_with("手机") || ends_with_word(before, "phone") ||
           ends_with_word(before, "tel");
}

// The text after one leading "-" or space.
std::string_view after_one_separator(std::string_view s) {
    return !s.empty() && (s.front() == '-' || s.front() == ' ') ? s.substr(1) : s;
}

bool is_area_code(std::string_view code) {
    if (!all_digits(code)) return false;
    if (code.size() == 4) return code[0] == '0' && code[1] >= '3' && code[1] <= '9';
    return code.size() == 3 && (code == "010" || code.starts_with("02"));
}

// The candidate must not be empty, which the phone scan checks first. Only one separator may
// follow the area code: "010-1234-5678" leaves "1234-5678", which is not all digits and fails.
bool is_landline(std::string_view candidate) {
    std::string_view area;
    std::string_view number;
    if (candidate.front() == '(') {
        const auto close = candidate.find(')');
        if (close == std::string_view::npos) return false;
        area = candidate.substr(1, close - 1);
        number = after_one_separator(candidate.substr(close + 1));
    } else if (all_digits(candidate)) {
        // Undivided digits show no boundary, so the prefix decides: "01012345678" splits into 010
        // and 12345678, "075512345678" into 0755 and 12345678.
        const std::size_t length = candidate.starts_with("010") || candidate.starts_with("02") ? 3 : 4;
        // substr(length) would throw for a text shorter than the area code.
        if (candidate.size() < length) return false;
        area = candidate.substr(0, length);
        number = candidate.substr(length);
    } else {
        const auto separator = candidate.find_first_of(" -");
        if (separator == std::string_view::npos || separator == 0) return false;
        area = candidate.substr(0, separator);
        number = candidate.substr(separator + 1);
    }
    return is_area_code(area) && all_digits(number) && (number.size() == 7 || number.size() == 8);
}

bool is_phone(std::string_view line, std::size_t start, std::string_view candidate) {
    // The +86 prefix replaces the keyword, but only for mobile numbers; a landline needs the
    // keyword path below.
    if (candidate.starts_with("+86")) return is_mainland_mobile_number(after_one_separator(candidate.substr(3)));
    if (!has_phone_keyword(line.substr(0, start))) return false;
    return is_mainland_mobile_number(candidate) || is_landline(candidate);
}

// `month` must be 1 to 12 because it indexes the table.
int month_length(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// The caller must already know that these characters are digits inside `s`; nothing is checked
// here.
int number_at(std::string_view s, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) value = value * 10 + (s[at + i] - '0');
    return value;
}

bool is_id_number(std::string_view run) {
    if (run.size() != 18 || !all_digits(run.substr(0, 17))) return false;
    // Folded to upper case because the table of check characters below holds 'X'.
    const char check = run[17] == 'x' ? 'X' : run[17];
    if (!is_digit(check) && check != 'X') return false;
    const int province = number_at(run, 0, 2);
    static constexpr std::array<std::pair<int, int>, 6> provinces = {
        {{11, 15}, {21, 23}, {31, 37}, {41, 46}, {50, 54}, {61, 65}}};
    if (!std::ranges::any_of(provinces, [&](auto r) { return province >= r.first && province <= r.second; }))
        return false;
    if (run.substr(2, 2) == "00" || run.substr(4, 2) == "00" || run.substr(14, 3) == "000") return false;
    const int year = number_at(run, 6, 4);
    const int month = number_at(run, 10, 2);
    const int day = number_at(run, 12, 2);
    // The month tests must stay ahead of month_length: short-circuiting keeps a month such as 13
    // from indexing past its table.
    if (year < 1900 || year > 2099 || month < 1 || month > 12 || day < 1 || day > month_length(year, month))
        return false;
    static constexpr std::array<int, 17> weights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (std::size_t i = 0; i < 17; ++i) sum += (run[i] - '0') * weights[i];
    // The weighted sum modulo 11 selects the expected last character: a sum of 189 leaves 2, which
    // is 'X'.
    return "10X98765432"[sum % 11] == check;
}

// Maximal runs of `in_run` characters that start where `starts` allows; `take` sees each run.
template <class InRun, class Starts, class Take>
void scan_runs(std::string_view line, InRun in_run, Starts starts, Take take) {
    // Every character that `starts` accepts must also satisfy `in_run`. Otherwise `end` would stay
    // equal to `at` and the loop would not advance.
    std::size_t at = 0;
    while (at < line.size()) {
        if (!starts(line[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < line.size() && in_run(line[end])) ++end;
        take(at, end);
        at = end;
    }
}

}  // namespace

bool is_mainland_mobile_number(std::string_view text) {
    if (all_digits(text)) return text.size() == 11 && text[0] == '1' && text[1] >= '3' && text[1] <= '9';
    // A single hyphen makes the hyphen the separator, so the mixed "138-0000 0000" splits into
    // only two groups and fails.
    const char separator = text.find('-') != std::string_view::npos ? '-' : ' ';
    std::array<std::string_view, 3> groups;
    std::size_t count = 0;
    std::size_t from = 0;
    while (true) {
        const auto at = text.find(separator, from);
        // Refuses a fourth group before it is written past the end of `groups`.
        if (count == 3) return false;
        groups[count++] = text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    if (count != 3 || groups[0].size() != 3 || groups[1].size() != 4 || groups[2].size() != 4) return false;
    std::string joined;
    for (const auto g : groups) {
        if (!all_digits(g)) return false;
        joined += g;
    }
    // `joined` is now eleven digits, so this call takes the all-digits branch and goes no deeper.
    return is_mainland_mobile_number(joined);
}

std::optional<std::vector<SensitiveCandidate>> scan_sensitive_candidates(std::string_view line) {
    std::vector<SensitiveCandidate> out;
    bool over = false;
    const auto add = [&](SensitiveKind kind, std::size_t start, std::size_t end) {
        out.push_back({kind, start, end});
        // The limit covers the three scans together. The 129th candidate sets `over`, and the
        // whole line is then refused instead of returning a shortened list.
        over = over || out.size() > kMaxSensitiveCandidatesPerLine;
    };
    scan_runs(line, is_email_char, is_email_char, [&](std::size_t start, std::size_t end) {
        if (end - start <= kMaxEmailBytes && is_email(line.substr(start, end - start))) add(SensitiveKind::Email, start, end);
    });
    // A run cannot start with a space or hyphen, so the gap after "电话 " stays outside the
    // candidate, for has_phone_keyword to walk over.
    scan_runs(line, is_phone_char, [](char c) { return is_digit(c) || c == '(' || c == '+'; },
              [&](std::size_t start, std::size_t end) {
                  while (end > start && line[end - 1] == ' ') --end;
                  if (start > 0 && blocks_phone(line[start - 1])) return;
                  // With trailing spaces trimmed, `end` points at the space in "13800000000 a",
                  // which does not block; in "13800000000a" it points at the letter, which does.
                  if (end < line.size() && blocks_phone(line[end])) return;
                  const auto candidate = line.substr(start, end - start);
                  if (candidate.empty() || candidate.size() > kMaxPhoneBytes || !is_digit(candidate.back())) return;
                  if (is_phone(line, start, candidate)) add(SensitiveKind::Phone, start, end);
              });
    // The run is the whole alphanumeric stretch, so 18 characters within a longer one are not
    // tried on their own.
    scan_runs(line, is_alnum, is_alnum, [&](std::size_t start, std::size_t end) {
        const auto run = line.substr(start, end - start);
        if (is_digit(run.front()) && is_id_number(run)) add(SensitiveKind::IdNumber, start, end);
    });
    if (over) return std::nullopt;
    return out;
}

std::vector<SensitiveCandidate> drop_overlapping_candidates(std::vector<SensitiveCandidate> candidates) {
    if (candidates.size() < 2) return candidates;
    std::ranges::stable_sort(candidates, [](const auto& a, const auto& b) {
        return std::pair{a.start, a.end} < std::pair{b.start, b.end};
    });
    // Ranges are marked first and erased afterwards, so a chain falls as a whole: (0,10), (5,15),
    // (12,20) all go, although the first and last do not touch. Ends are exclusive, so (0,5) and
    // (5,9) both stay.
    std::set<std::pair<std::uint64_t, std::uint64_t>> marked;
    for (std::size_t i = 0; i + 1 < candidates.size(); ++i) {
        if (candidates[i + 1].start < candidates[i].end) {
            marked.insert({candidates[i].start, candidates[i].end});
            marked.insert({candidates[i + 1].start, candidates[i + 1].end});
        }
    }
    std::erase_if(candidates, [&](const auto& c) { return marked.contains({c.start, c.end}); });
    return candidates;
}

}  // namespace brivanta::ocr
