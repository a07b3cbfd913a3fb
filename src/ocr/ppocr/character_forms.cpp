/*
 * Rewrites the texts of a decoded line's characters in place, in two passes over the same vector.
 * The first turns full-width digits and letters into ASCII where the spacing is too narrow for a
 * square cell; the second raises whole runs of ASCII letters to capitals. Step positions are only
 * read, and characters are never added, removed or reordered.
 */
#include "ocr/ppocr/character_forms.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace brivanta::ocr::ppocr {

namespace {

// The ASCII form of a full-width digit or letter (U+FF10–FF19, U+FF21–FF3A, U+FF41–FF5A), which
// UTF-8 writes as EF BC 90–99, EF BC A1–BA and EF BD 81–9A.
std::optional<char> ascii_of_full_width(std::string_view text) {
    if (text.size() != 3 || static_cast<unsigned char>(text[0]) != 0xEF) return std::nullopt;
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    // The last byte gives the place in its range: EF BC 92 becomes '0' + 0x92 - 0x90 = '2'.
    if (second == 0xBC && third >= 0x90 && third <= 0x99)
        return static_cast<char>('0' + third - 0x90);
    if (second == 0xBC && third >= 0xA1 && third <= 0xBA)
        return static_cast<char>('A' + third - 0xA1);
    if (second == 0xBD && third >= 0x81 && third <= 0x9A)
        return static_cast<char>('a' + third - 0x81);
    return std::nullopt;
}

bool is_ascii_letter(const std::string& text) {
    return text.size() == 1 &&
           ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

// Letters whose capital is the small letter drawn larger.
bool same_shape_in_both_cases(char letter) {
    // Setting bit 0x20 folds a capital onto its small letter, 'O' (0x4F) to 'o' (0x6F); this holds
    // only for ASCII letters, which the caller has checked.
    const char small = static_cast<char>(letter | 0x20);
    return std::string_view("cosuvwxz").find(small) != std::string_view::npos;
}

double centre(const CtcChar& c) {
    return (static_cast<double>(c.first_step) + static_cast<double>(c.end_step)) / 2;
}

// The cell of chars[i] in steps: half the distance between its neighbours' centres, or the
// distance to its one neighbour; nothing for a character alone.
std::optional<double> cell_of(const std::vector<CtcChar>& chars, std::size_t i) {
    const bool before = i > 0, after = i + 1 < chars.size();
    // With centres at 10, 14 and 20 the middle cell is (20 - 10) / 2 = 5 steps, so uneven gaps on
    // the two sides average out.
    if (before && after) return (centre(chars[i + 1]) - centre(chars[i - 1])) / 2;
    if (before) return centre(chars[i]) - centre(chars[i - 1]);
    if (after) return centre(chars[i + 1]) - centre(chars[i]);
    return std::nullopt;
}

void read_ascii_forms(std::vector<CtcChar>& chars, double columns_per_step,
                      double full_width_cell) {
    std::vector<std::optional<double>> cells(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i)
        cells[i] = cell_of(chars, i);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const auto ascii = ascii_of_full_width(chars[i].text);
        if (!ascii) continue;
        // A cell of 5 steps at 8 columns each is 40 columns, which keeps the full-width form for a
        // limit of 40 but not of 41.
        if (cells[i] && *cells[i] * columns_per_step >= full_width_cell) continue;
        chars[i].text = std::string(1, *ascii);
    }
}

void read_capitals(std::vector<CtcChar>& chars) {
    for (std::size_t first = 0; first < chars.size();) {
        if (!is_ascii_letter(chars[first].text)) {
            ++first;
            continue;
        }
        std::size_t end = first;
        bool capital_inside = false, other_small = false;
        for (; end < chars.size() && is_ascii_letter(chars[end].text); ++end) {
            const char letter = chars[end].text[0];
            // Capitals come before small letters in ASCII, so for a known letter one comparison
            // decides.
            const bool capital = letter <= 'Z';
            // These letters look alike in both cases, so they say nothing for or against capitals.
            if (same_shape_in_both_cases(letter)) continue;
            if (capital && end > first) capital_inside = true;
            if (!capital) other_small = true;
        }
        // "ocR" passes through its R; "ocRa" does not, because its a is surely small.
        if (capital_inside && !other_small) {
            // Clearing bit 0x20 raises small letters and leaves capitals as they are.
            for (std::size_t i = first; i < end; ++i)
                chars[i].text[0] = static_cast<char>(chars[i].text[0] & ~0x20);
        }
        // The run holds at least the letter at first, so the outer loop moves on each time.
        first = end;
    }
}

} // namespace

void normalise_character_forms(std::vector<CtcChar>& chars, double columns_per_step,
                               double full_width_cell) {
    // This pass must come first: a full-width letter takes three bytes, so read_capitals would see
    // it as the end of a run.
    read_ascii_forms(chars, columns_per_step, full_width_cell);
    read_capitals(chars);
}

} // namespace brivanta::ocr::ppocr
