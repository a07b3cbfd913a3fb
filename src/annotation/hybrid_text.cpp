/*
 * Merges text read from controls into the lines recognised in an image area. build_hybrid_text
 * first proves the recognised data consistent and moves its boxes from area-relative to
 * frozen-image pixels, the space it compares the control boxes in. A control that is unambiguous
 * then either replaces the text of the one line it matches or is added as a line of its own where
 * nothing was recognised. When the input does not hold together, or no control contributes,
 * hybrid_text_from_ocr returns the recognised text unchanged.
 */
#include "annotation/hybrid_text.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "text/unicode.hpp"

namespace brivanta::annotation {
namespace {

constexpr std::size_t kMaxControlTexts = 1024;
constexpr std::size_t kMaxLines = 4096;

// Edges are exclusive and summed in 64 bits, so x + width cannot wrap.
std::uint64_t right(const HybridBox& b) { return std::uint64_t{b.x} + b.width; }
std::uint64_t bottom(const HybridBox& b) { return std::uint64_t{b.y} + b.height; }

bool valid(const HybridBox& b) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    return b.width != 0 && b.height != 0 && right(b) <= kMax && bottom(b) <= kMax;
}

// Allowed size difference by line height: 2 pixels up to height 7, 4 for heights 8 to 11, 6 from
// 12 on.
std::uint32_t size_tolerance(std::uint32_t height) {
    if (height < 4) return 2;
    if (height < 12) return 2 * (height / 4);
    return 6;
}

bool inside(const HybridBox& outer, const HybridBox& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && right(inner) <= right(outer) && bottom(inner) <= bottom(outer);
}

// Interiors intersect.
bool overlap(const HybridBox& a, const HybridBox& b) {
    return std::max<std::uint64_t>(a.x, b.x) < std::min(right(a), right(b)) &&
           std::max<std::uint64_t>(a.y, b.y) < std::min(bottom(a), bottom(b));
}

// An area-relative box inside the area, moved to frozen-image pixels; none when it does not fit.
std::optional<HybridBox> placed(const HybridBox& area, const HybridBox& box) {
    if (!valid(box) || right(box) > area.width || bottom(box) > area.height) return std::nullopt;
    const HybridBox moved{static_cast<std::uint32_t>(std::uint64_t{box.x} + area.x),
                          static_cast<std::uint32_t>(std::uint64_t{box.y} + area.y), box.width, box.height};
    // Tests the 64-bit sums, because the casts above may already have wrapped `moved`. With an
    // area at (100, 50), a box at (10, 5) lands at (110, 55).
    if (std::uint64_t{box.x} + area.x > std::numeric_limits<std::uint32_t>::max() ||
        std::uint64_t{box.y} + area.y > std::numeric_limits<std::uint32_t>::max() || !valid(moved))
        return std::nullopt;
    return moved;
}

std::string trim(std::string_view text) {
    // Trimming at both ends by Unicode White_Space: the pieces' first and last bounds.
    const auto pieces = text::split_white_space(text);
    if (pieces.empty()) return {};
    const auto first = text.find(pieces.front());
    const auto last = text.rfind(pieces.back());
    // Ill-formed UTF-8 comes back repaired and is not found again: the pieces then stand in.
    if (first == std::string_view::npos || last == std::string_view::npos || last < first) {
        std::string joined = pieces.front();
        for (std::size_t i = 1; i < pieces.size(); ++i) joined += ' ' + pieces[i];
        return joined;
    }
    // Inner white space stays as it was: "  a  b " has its pieces at 2 and 5 and yields the four
    // characters from 2, "a  b".
    return std::string(text.substr(first, last + pieces.back().size() - first));
}

std::string join_lines(const std::vector<HybridLine>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) out += '\n';
        out += lines[i].text;
    }
    return out;
}

// `control` points into the caller's list, `position` is its index there, and `single` is the text
// with white space collapsed, used for comparing and not for output.
struct Candidate {
    const ControlText* control;
    std::size_t position;
    std::string single;
};

// Accepts the recognised data only as a whole: one line that fails a test gives no result. No
// lines with an empty text is valid and gives an empty list, so controls can still be added.
std::optional<std::vector<HybridLine>> recognised_lines(const HybridBox& area, const RecognisedText& recognised) {
    std::string joined;
    for (std::size_t i = 0; i < recognised.lines.size(); ++i) {
        if (i != 0) joined += '\n';
        joined += recognised.lines[i].text;
    }
    if (joined != recognised.text) return std::nullopt;
    std::vector<std::vector<const RecognisedWord*>> words(recognised.lines.size());
    for (const auto& word : recognised.words) {
        if (word.line_index >= recognised.lines.size()) return std::nullopt;
        words[word.line_index].push_back(&word);
    }

    std::vector<HybridLine> lines;
    lines.reserve(recognised.lines.size());
    for (std::size_t i = 0; i < recognised.lines.size(); ++i) {
        const auto& line = recognised.lines[i];
        if (!single_line_text(line.text) || !line.box || words[i].empty()) return std::nullopt;
        const auto box = placed(area, *line.box);
        if (!box) return std::nullopt;
        std::uint64_t left = std::numeric_limits<std::uint64_t>::max(), top = left, far_right = 0, far_bottom = 0;
        std::string letters;
        for (const auto* word : words[i]) {
            if (!placed(area, word->box)) return std::nullopt;
            left = std::min<std::uint64_t>(left, word->box.x);
            top = std::min<std::uint64_t>(top, word->box.y);
            far_right = std::max(far_right, right(word->box));
            far_bottom = std::max(far_bottom, bottom(word->box));
            letters += word->text;
        }
        const HybridBox& own = *line.box;
        // The line box must be exactly the union of its word boxes: words at (10, 5) sized 20x12
        // and (34, 6) sized 16x11 need a line at (10, 5) sized 40x12.
        if (left != own.x || top != own.y || far_right != right(own) || far_bottom != bottom(own)) return std::nullopt;
        // Spacing may differ between the words and the line, so the letters are compared without
        // white space.
        if (text::remove_white_space(letters) != text::remove_white_space(line.text)) return std::nullopt;
        lines.push_back({line.text, *box, i, false});
    }
    return lines;
}

}  // namespace

// Collapses each run of white space to one space and drops it at the ends, so texts that differ
// only in spacing compare equal. Blank text gives none, as does text with a line break.
std::optional<std::string> single_line_text(std::string_view text) {
    // NUL, LF, VT, FF, CR, NEL, LS, PS: a text that breaks lines is not one line.
    if (text.find_first_of(std::string_view("\0\n\v\f\r", 5)) != std::string_view::npos ||
        text.find("\u0085") != std::string_view::npos || text.find("\u2028") != std::string_view::npos ||
        text.find("\u2029") != std::string_view::npos)
        return std::nullopt;
    const auto pieces = text::split_white_space(text);
    if (pieces.empty()) return std::nullopt;
    std::string joined = pieces.front();
    for (std::size_t i = 1; i < pieces.size(); ++i) joined += ' ' + pieces[i];
    return joined;
}

// The tolerance covers both sides together and comes from the inner height: around a 100x16 box
// the outer one may be up to 106x22.
bool rect_fits_with_tolerance(const HybridBox& outer, const HybridBox& inner) {
    if (!valid(outer) || !valid(inner) || !inside(outer, inner)) return false;
    const std::uint64_t t = size_tolerance(inner.height);
    return outer.width <= inner.width + t && outer.height <= inner.height + t;
}

// One box must contain the other, so two boxes of equal size shifted by a single pixel are not
// nearly equal.
bool rects_nearly_equal(const HybridBox& a, const HybridBox& b) {
    return rect_fits_with_tolerance(a, b) || rect_fits_with_tolerance(b, a);
}

std::vector<HybridLine> sort_hybrid_lines(std::vector<HybridLine> lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const HybridLine& a, const HybridLine& b) {
        return std::tie(a.box.y, a.box.x, a.order) < std::tie(b.box.y, b.box.x, b.order);
    });
    std::vector<std::vector<HybridLine>> rows;
    for (auto& line : lines) {
        bool joins = false;
        if (!rows.empty()) {
            // Compares with the row's first line, not its latest, so a slowly descending run of
            // lines cannot drag a row downwards.
            const auto& first = rows.back().front().box;
            const auto& box = line.box;
            if (valid(first) && valid(box)) {
                const std::int64_t min_height = std::min(first.height, box.height);
                const std::int64_t overlap_height =
                    static_cast<std::int64_t>(std::min(bottom(first), bottom(box))) -
                    static_cast<std::int64_t>(std::max(first.y, box.y));
                // `centres` is twice the distance between the vertical centres, which avoids
                // halves. Lines join when they share at least half the smaller height and their
                // centres are no further apart than half of it: y 10 height 20 and y 16 height 16
                // give overlap 14 and centres -8 against a smaller height of 16, so they join.
                const std::int64_t centres = 2 * std::int64_t{first.y} + first.height - 2 * std::int64_t{box.y} -
                                             box.height;
                joins = 2 * overlap_height >= min_height && (centres < 0 ? -centres : centres) <= min_height;
            }
        }
        if (joins) {
            rows.back().push_back(std::move(line));
        } else {
            rows.push_back({std::move(line)});
        }
    }
    std::vector<HybridLine> ordered;
    ordered.reserve(lines.size());
    for (auto& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const HybridLine& a, const HybridLine& b) {
            return std::tie(a.box.x, a.box.y, a.order) < std::tie(b.box.x, b.box.y, b.order);
        });
        for (auto& line : row) ordered.push_back(std::move(line));
    }
    return ordered;
}

HybridText hybrid_text_from_ocr(const RecognisedText& recognised) {
    HybridText result{recognised.text, 0, 0};
    std::string_view rest = recognised.text;
    while (true) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines stay in the text but are not counted: two words with an empty line between
        // them count as 2.
        if (!text::split_white_space(line).empty()) ++result.image_lines;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return result;
}

HybridText build_hybrid_text(const HybridBox& area, const std::vector<ControlText>& controls,
                             const RecognisedText& recognised) {
    if (!valid(area) || controls.size() > kMaxControlTexts || recognised.lines.size() > kMaxLines)
        return hybrid_text_from_ocr(recognised);
    auto found = recognised_lines(area, recognised);
    if (!found) return hybrid_text_from_ocr(recognised);
    auto& lines = *found;
    const std::size_t recognised_count = lines.size();

    std::vector<Candidate> candidates;
    for (std::size_t p = 0; p < controls.size(); ++p) {
        auto single = single_line_text(controls[p].text);
        if (single && valid(controls[p].box) && inside(area, controls[p].box))
            candidates.push_back({&controls[p], p, std::move(*single)});
    }

    bool appended = false;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
        const auto& candidate = candidates[c];
        const auto& box = candidate.control->box;
        bool skip = false;
        for (std::size_t o = 0; o < candidates.size() && !skip; ++o) {
            if (o == c || !overlap(candidates[o].control->box, box)) continue;
            // Controls that overlap with different text or clearly different boxes are ambiguous,
            // and since the test is symmetric both are dropped. Near-identical twins pass it, and
            // the next loop drops the later one.
            skip = candidates[o].single != candidate.single || !rects_nearly_equal(candidates[o].control->box, box);
        }
        for (std::size_t o = 0; o < c && !skip; ++o)
            skip = candidates[o].single == candidate.single && rects_nearly_equal(candidates[o].control->box, box);
        if (skip) continue;

        std::vector<std::size_t> covering;
        for (std::size_t l = 0; l < lines.size(); ++l)
            if (overlap(lines[l].box, box)) covering.push_back(l);
        if (covering.size() == 1) {
            auto& line = lines[covering.front()];
            // The recognised line must say the same and sit closely within the control's box. The
            // control then contributes its original spacing, while the line keeps its own box and
            // place; a mismatch, or a control over several lines, changes nothing.
            if (!line.from_control && single_line_text(line.text) == candidate.single &&
                rect_fits_with_tolerance(box, line.box)) {
                line.text = trim(candidate.control->text);
                line.from_control = true;
            }
        } else if (covering.empty()) {
            // The order value lies above those of the recognised lines: with 5 of them, the
            // control at position 2 gets 7, so it sorts after a recognised line at the same spot.
            lines.push_back({trim(candidate.control->text), box, recognised_count + candidate.position, true});
            appended = true;
        }
    }

    const auto control_lines =
        static_cast<std::uint64_t>(std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.from_control; }));
    if (control_lines == 0) return hybrid_text_from_ocr(recognised);
    // Replaced lines keep their place, so the recognised order stands unless a line was added.
    if (appended) lines = sort_hybrid_lines(std::move(lines));
    return {join_lines(lines), control_lines, lines.size() - control_lines};
}

}  // namespace brivanta::annotation
