/*
 * Pairs two lists of segments by comparing where their boundaries fall as fractions of each list's
 * total size. When the counts differ, a dynamic programme assigns each boundary of the shorter
 * list to a distinct later-or-equal one of the longer list with the least summed distance, and a
 * walk back through the table recovers the choice. A separate function groups lines into
 * paragraphs and shares no state with the pairing.
 */
#include "ocr/panel/segment_alignment.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::ocr {

namespace {

// The running sums after every item but the last, as fractions of the total; a size 0 counts 1.
std::vector<double> boundaries(std::span<const std::uint64_t> sizes) {
    double total = 0;
    for (const auto s : sizes) total += static_cast<double>(std::max<std::uint64_t>(s, 1));
    std::vector<double> out;
    double running = 0;
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
        // Sizes 1, 1, 2 give 0.25 and 0.5; the final 1.0 is left out because the ends of both
        // lists always meet.
        running += static_cast<double>(std::max<std::uint64_t>(sizes[i], 1));
        out.push_back(running / total);
    }
    return out;
}

}  // namespace

std::vector<AlignedSegments> align_segments_by_length(std::span<const std::uint64_t> a,
                                                      std::span<const std::uint64_t> b) {
    std::vector<AlignedSegments> out;
    if (a.empty() || b.empty()) return out;
    if (a.size() == b.size()) {
        for (std::uint64_t k = 0; k < a.size(); ++k) out.push_back({k, k + 1, k, k + 1});
        return out;
    }
    const bool a_short = a.size() < b.size();
    const auto s = boundaries(a_short ? a : b);
    const auto l = boundaries(a_short ? b : a);
    const std::size_t c = s.size(), e = l.size();
    const std::size_t short_items = c + 1, long_items = e + 1;
    constexpr double inf = std::numeric_limits<double>::infinity();
    // t[hh][i] is the least cost of matching the first hh short boundaries within the first i long
    // ones. Cells with i < hh stay infinite, as there are too few boundaries to match.
    std::vector<std::vector<double>> t(c + 1, std::vector<double>(e + 1, inf));
    std::ranges::fill(t[0], 0.0);
    for (std::size_t hh = 1; hh <= c; ++hh) {
        for (std::size_t i = hh; i <= e; ++i) {
            const double keep = t[hh][i - 1];
            const double take = t[hh - 1][i - 1] + std::abs(s[hh - 1] - l[i - 1]);
            t[hh][i] = std::isnan(keep) ? take : (take < keep ? take : keep);
        }
    }
    std::vector<std::size_t> match(c, 0);
    for (std::size_t hh = c, i = e; hh > 0;) {
        // Equal cells mean long boundary i was not needed, so ties go to the earlier one. Exact
        // comparison works because a kept value was copied. When hh equals i, all the remaining
        // boundaries are needed.
        if (hh < i && t[hh][i] == t[hh][i - 1]) {
            --i;
        } else {
            match[hh - 1] = i;
            --hh;
            --i;
        }
    }
    const auto push = [&](std::uint64_t s0, std::uint64_t s1, std::uint64_t l0, std::uint64_t l1) {
        out.push_back(a_short ? AlignedSegments{s0, s1, l0, l1} : AlignedSegments{l0, l1, s0, s1});
    };
    std::size_t previous = 0;
    for (std::size_t j = 0; j < c; ++j) {
        // A match counts the long items before that boundary, so it serves directly as an end
        // index. Sizes {1, 1} against {1, 1, 2} match 0.5 at 2, pairing items 0–1 with 0–2 and 1–2
        // with 2–3.
        push(j, j + 1, previous, match[j]);
        previous = match[j];
    }
    push(c, short_items, previous, long_items);
    return out;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> group_lines_by_soft_breaks(
    std::span<const std::pair<std::uint64_t, std::uint64_t>> lines, std::span<const std::uint64_t> soft_breaks) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    std::uint64_t first = 0;
    for (std::uint64_t j = 0; j < lines.size(); ++j) {
        const bool last = j + 1 == lines.size();
        // The binary search needs soft_breaks in ascending order. The last line closes its
        // paragraph even if its end is listed: line ends 5, 9, 14 with soft break 5 give (0, 2)
        // and (2, 3).
        const bool soft = !last && !soft_breaks.empty() && std::ranges::binary_search(soft_breaks, lines[j].second);
        if (soft) continue;
        out.emplace_back(first, j + 1);
        first = j + 1;
    }
    return out;
}

}  // namespace brivanta::ocr
