/*
 * Finds the straight rules of an image region and, when they close into a table, turns them into a
 * grid of cells with empty texts. build_ruling_line_set drives the work: it reduces the image to
 * luminance, runs the same row scan over the image and its transpose, and merges near-duplicate
 * lines. Lines that do not meet a crossing line at both ends are then dropped, and closed_grid
 * joins the slots that no rule separates. The steps build on each other: coverage counts only
 * lines at exactly the same position, so positions have to be unified before a grid is measured.
 */
#include "ocr/table/lines.hpp"

#include <algorithm>
#include <cstdlib>

#include "core/worker_pool.hpp"

namespace brivanta::ocr {

namespace {

// Limit on the row runs of one scan direction, before they are grouped into lines; passing it
// makes the scan return nothing.
constexpr std::size_t kMaxRowSegments = 49'152;
// Limit on the grouped lines of one scan direction, counted before merge_ruling_lines reduces
// them.
constexpr std::size_t kMaxLines = 4'096;
// Pixels by which a crossing may miss the end of a line, and by which its own extent may stop
// short of that line, and still count as meeting it.
constexpr std::uint32_t kAnchorReach = 12;
// Serves twice in closed_grid: as the least coverage of each outer border and of a boundary that
// separates two slots.
constexpr float kMinCoverage = 0.65f;
constexpr std::uint32_t kInkReach = 3;

bool by_position_then_start(const RulingLine& a, const RulingLine& b) {
    return a.position < b.position || (a.position == b.position && a.start < b.start);
}

// Fraction of [a, b] covered by the union of the lines at exactly position q.
float coverage(const std::vector<RulingLine>& lines, std::uint32_t q, std::uint32_t a,
               std::uint32_t b) {
    // An empty interval counts as uncovered; this also keeps the division below away from zero.
    if (b <= a) return 0;
    std::vector<RulingLine> at;
    for (const auto& line : lines) {
        if (line.position == q) at.push_back(line);
    }
    std::sort(at.begin(), at.end(),
              [](const RulingLine& x, const RulingLine& y) { return x.start < y.start; });
    std::uint64_t covered = 0;
    // Everything left of the frontier is already counted, so overlaps count once. For [0, 20), the
    // lines [0, 10) and [5, 20) add 10 and then 10, giving 1.0 rather than 1.25. This works only
    // because the lines are sorted by start.
    std::uint32_t frontier = a;
    for (const auto& line : at) {
        const std::uint32_t start = std::max(line.start, frontier);
        const std::uint32_t end = std::min(line.end, b);
        if (end > start) {
            covered += end - start;
            frontier = end;
        }
    }
    return static_cast<float>(covered) / static_cast<float>(b - a);
}

// The crossing must stand within reach of the line's first pixel, and its own extent, widened by
// the same reach, must include the line's row.
bool near_start(const RulingLine& crossing, const RulingLine& line) {
    return static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(crossing.position) -
                                               line.start)) <= kAnchorReach &&
           crossing.start <= line.position + kAnchorReach &&
           crossing.end + kAnchorReach >= line.position;
}

bool near_end(const RulingLine& crossing, const RulingLine& line) {
    // The end is exclusive, so distance is measured from the last pixel: a line ending at 200 is
    // met by a crossing at up to 211, since 211 - 199 = 12.
    const std::int64_t last = line.end == 0 ? 0 : static_cast<std::int64_t>(line.end) - 1;
    return std::abs(static_cast<std::int64_t>(crossing.position) - last) <= kAnchorReach &&
           crossing.start <= line.position + kAnchorReach &&
           crossing.end + kAnchorReach >= line.position;
}

// Keeps the lines that have one crossing near their start and another near their end, in their
// original order.
std::vector<RulingLine> anchored(const std::vector<RulingLine>& lines,
                                 const std::vector<RulingLine>& crossings) {
    std::vector<RulingLine> kept;
    for (const auto& line : lines) {
        bool found = false;
        for (const auto& p : crossings) {
            if (!near_start(p, line)) continue;
            for (const auto& q : crossings) {
                // The two crossings need different positions, otherwise a single one could anchor
                // both ends of a short line.
                if (q.position != p.position && near_end(q, line)) {
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
        if (found) kept.push_back(line);
    }
    return kept;
}

// Follows parents up to the slot that is its own parent. Each step also points the slot at its
// grandparent, which shortens later walks, so the vector changes even on a lookup.
std::size_t find_root(std::vector<std::size_t>& parents, std::size_t i) {
    while (parents[i] != i) {
        parents[i] = parents[parents[i]];
        i = parents[i];
    }
    return i;
}

// The text boxes that cover one row after another, for a scan from the top row down.
class TextRows {
public:
    // Works on its own copy of the boxes because advance_to admits them in order of their top
    // edge.
    explicit TextRows(std::span<const OcrBox> boxes) : boxes_(boxes.begin(), boxes.end()) {
        std::sort(boxes_.begin(), boxes_.end(),
                  [](const OcrBox& a, const OcrBox& b) { return a.y < b.y; });
    }

    // Moves to row t; rows must come in ascending order.
    void advance_to(std::uint32_t t) {
        while (next_ < boxes_.size() && boxes_[next_].y <= t)
            active_.push_back(&boxes_[next_++]);
        // A box with y 10 and height 5 covers rows 10 to 14 and leaves at row 15. Dropped boxes
        // are not admitted again, which is why rows may not go backwards. The 64-bit sum cannot
        // wrap.
        std::erase_if(active_,
                      [t](const OcrBox* box) { return std::uint64_t{box->y} + box->height <= t; });
    }

    // Whether [first, end) of the current row lies inside one text box. The detector's box can
    // stop a pixel or two short of the ink at the ends of the text.
    bool covers(std::uint32_t first, std::uint32_t end) const {
        // One box has to hold the whole run; two neighbouring boxes do not add up. A box with x 50
        // and width 100 covers runs within [47, 153), so a rule that extends further past the text
        // survives.
        return std::any_of(active_.begin(), active_.end(), [&](const OcrBox* box) {
            return std::uint64_t{first} + kInkReach >= box->x &&
                   end <= std::uint64_t{box->x} + box->width + kInkReach;
        });
    }

private:
    std::vector<OcrBox> boxes_;
    // Index of the first box not yet admitted.
    std::size_t next_ = 0;
    // Points into boxes_, which therefore must not be resized or reordered after construction.
    std::vector<const OcrBox*> active_;
};

// Rules less than 4 pixels apart are one boundary drawn twice: the borders of two neighbouring
// cells of a table whose cells are boxed apart (HTML's default `border` look) and which the merge
// kept apart because one of them is broken at the crossings. They move to one position between
// them, so that the boundary counts once.
std::vector<RulingLine> fold_double_rules(std::vector<RulingLine> lines) {
    const auto positions = ruling_line_positions(lines);
    std::vector<std::uint32_t> folded(positions.size());
    for (std::size_t first = 0; first < positions.size();) {
        std::size_t last = first;
        // Compares neighbours, not the ends of the group, so a chain folds as a whole: 10, 13 and
        // 16 all move to 13.
        while (last + 1 < positions.size() && positions[last + 1] - positions[last] < 4)
            ++last;
        for (std::size_t k = first; k <= last; ++k)
            folded[k] = positions[first] + (positions[last] - positions[first]) / 2;
        first = last + 1;
    }
    for (auto& line : lines) {
        // Finds an exact match, since positions was built from these same lines.
        const auto at = std::lower_bound(positions.begin(), positions.end(), line.position);
        line.position = folded[static_cast<std::size_t>(at - positions.begin())];
    }
    return lines;
}

// Builds the grid from lines already anchored at both ends. Gives nothing when the outer border is
// too broken, the row or column count is out of range, or joined slots do not form rectangles.
std::optional<TableGrid> closed_grid(const std::vector<RulingLine>& anchored_h,
                                     const std::vector<RulingLine>& anchored_v) {
    const auto h2 = fold_double_rules(anchored_h);
    const auto v1 = fold_double_rules(anchored_v);
    const auto rows_at = ruling_line_positions(h2);
    const auto columns_at = ruling_line_positions(v1);
    // One more edge than bands: this admits 2 to 256 rows and 2 to 128 columns.
    if (rows_at.size() < 3 || rows_at.size() > 257 || columns_at.size() < 3 ||
        columns_at.size() > 129)
        return std::nullopt;
    const float top = coverage(h2, rows_at.front(), columns_at.front(), columns_at.back());
    const float bottom = coverage(h2, rows_at.back(), columns_at.front(), columns_at.back());
    const float left = coverage(v1, columns_at.front(), rows_at.front(), rows_at.back());
    const float right = coverage(v1, columns_at.back(), rows_at.front(), rows_at.back());
    // The weakest side decides; three full borders do not make up for an open fourth.
    if (std::min({top, bottom, left, right}) < kMinCoverage) return std::nullopt;
    for (const auto* edges : {&rows_at, &columns_at}) {
        for (std::size_t i = 1; i < edges->size(); ++i) {
            if ((*edges)[i] - (*edges)[i - 1] < 4) return std::nullopt;
        }
    }
    const std::size_t rows = rows_at.size() - 1, columns = columns_at.size() - 1;
    // Slots are numbered row by row, r * columns + k, and each starts as a set of its own.
    std::vector<std::size_t> parents(rows * columns);
    for (std::size_t i = 0; i < parents.size(); ++i)
        parents[i] = i;
    // A rule drawn over less than 65 % of the boundary between two slots does not separate them.
    const auto separated = [](const std::vector<RulingLine>& lines, std::uint32_t at,
                              std::uint32_t a, std::uint32_t b) {
        // The ranges passed in start one pixel past the crossing rule: between rows at 10 and 50 a
        // vertical is measured over [11, 50), 39 pixels.
        return a < b && coverage(lines, at, a, b) >= kMinCoverage;
    };
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t k = 0; k < columns; ++k) {
            // Looking only left and up is enough, because each inner boundary is then tested once,
            // from its right or lower slot.
            if (k > 0 && !separated(v1, columns_at[k], rows_at[r] + 1, rows_at[r + 1])) {
                union_sets(parents, r * columns + k - 1, r * columns + k);
            }
            if (r > 0 && !separated(h2, rows_at[r], columns_at[k] + 1, columns_at[k + 1])) {
                union_sets(parents, (r - 1) * columns + k, r * columns + k);
            }
        }
    }
    const float score = std::min({top, bottom, left, right, 1.0f});
    struct Extent {
        std::size_t r0 = SIZE_MAX, r1 = 0, k0 = SIZE_MAX, k1 = 0, count = 0;
    };
    // Indexed by root slot; entries that are not roots keep a count of 0 and are skipped below.
    std::vector<Extent> groups(parents.size());
    for (std::size_t slot = 0; slot < parents.size(); ++slot) {
        auto& g = groups[find_root(parents, slot)];
        const std::size_t r = slot / columns, k = slot % columns;
        g.r0 = std::min(g.r0, r);
        g.r1 = std::max(g.r1, r);
        g.k0 = std::min(g.k0, k);
        g.k1 = std::max(g.k1, k);
        ++g.count;
    }
    TableGrid grid{rows_at, columns_at, {}, score, TableSource::Lines};
    for (const auto& g : groups) {
        if (g.count == 0) continue;
        // A merged cell must fill its bounding box. Three slots joined in an L span 2 by 2, and 3
        // is not 4, so the whole grid is given up.
        if (g.count != (g.r1 - g.r0 + 1) * (g.k1 - g.k0 + 1)) return std::nullopt;
        // The edge vectors hold one entry more than there are bands, so the index k1 + 1 or r1 + 1
        // is the closing edge and stays in range.
        grid.cells.push_back({"", g.r0, g.k0, g.r1 - g.r0 + 1, g.k1 - g.k0 + 1, columns_at[g.k0],
                              rows_at[g.r0], columns_at[g.k1 + 1] - columns_at[g.k0],
                              rows_at[g.r1 + 1] - rows_at[g.r0], score});
    }
    // Groups come in order of their root, which need not be the top left slot of the cell, so
    // reading order has to be restored.
    std::sort(grid.cells.begin(), grid.cells.end(), [](const TableCell& a, const TableCell& b) {
        return a.row < b.row || (a.row == b.row && a.column < b.column);
    });
    if (!validate_table_grid(grid)) return std::nullopt;
    return grid;
}

} // namespace

// Works in two stages. Each row is first scanned for long runs of pixels that stand out from what
// lies above and below; runs on neighbouring rows are then grouped, joined along their length and
// centred on the stroke. The luminance must hold width * height values.
std::optional<std::vector<RulingLine>> detect_table_lines(std::span<const std::uint8_t> luminance,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::int16_t contrast,
                                                          std::span<const OcrBox> text_boxes) {
    std::vector<RulingLine> result;
    // A row needs a neighbour on both sides to be judged; a smaller image has no rules, which is
    // not a failure.
    if (height < 3) return result;
    // An eighth of the width, but at least 24: width 800 asks for 100 pixels, width 100 for 24.
    const std::uint32_t min_run = std::max<std::uint32_t>(24, width / 8);
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        return static_cast<int>(luminance[std::size_t{y} * width + x]);
    };
    std::vector<std::uint8_t> mask(width);
    std::vector<RulingLine> segments;
    TextRows text(text_boxes);
    for (std::uint32_t t = 1; t + 1 < height; ++t) {
        text.advance_to(t);
        std::fill(mask.begin(), mask.end(), 0);
        // Several distances let strokes of different thickness stand out: in the middle row of a 5
        // pixel rule the neighbours at 1 are still ink, while those at 3 are background. Distances
        // that leave the image are skipped.
        for (const std::uint32_t v : {1u, 3u, 6u, 12u}) {
            if (t < v || t + v >= height) continue;
            for (std::uint32_t x = 0; x < width; ++x) {
                const int a = at(x, t - v) - at(x, t), b = at(x, t + v) - at(x, t);
                // Both sides must differ in the same direction. The edge between a light and a
                // dark area is brighter on one side and darker on the other, so it is not marked.
                if ((a >= contrast && b >= contrast) || (a <= -contrast && b <= -contrast))
                    mask[x] = 1;
            }
        }
        // Runs bridge up to 3 unmarked columns; each must be long and mostly marked.
        std::uint32_t x = 0;
        while (x < width) {
            if (!mask[x]) {
                ++x;
                continue;
            }
            const std::uint32_t first = x;
            std::uint32_t last = x, count = 0;
            while (x < width && (mask[x] || x <= last + 3)) {
                if (mask[x]) {
                    last = x;
                    ++count;
                }
                ++x;
            }
            const std::uint32_t length = last - first + 1;
            if (length >= min_run && std::uint64_t{count} * 100 >= std::uint64_t{length} * 65 &&
                !text.covers(first, last + 1)) {
                segments.push_back({t, first, last + 1});
                if (segments.size() > kMaxRowSegments) return std::nullopt;
            }
            // Steps back to just after the last marked column; the columns between there and x are
            // unmarked, so no run is lost.
            x = last + 1;
        }
    }
    std::size_t group_start = 0;
    // The extra round with i equal to the size closes the last group. Segments arrive in ascending
    // row order, so a gap of more than 2 rows ends a group, wherever its segments lie along the
    // row.
    for (std::size_t i = 1; i <= segments.size(); ++i) {
        if (i < segments.size() && segments[i].position <= segments[i - 1].position + 2) continue;
        if (group_start == i) continue;
        std::vector<RulingLine> group(segments.begin() + static_cast<std::ptrdiff_t>(group_start),
                                      segments.begin() + static_cast<std::ptrdiff_t>(i));
        // Has to move on before the height check below, or a rejected group would be carried into
        // the next one.
        group_start = i;
        const std::uint32_t top = group.front().position, bottom = group.back().position;
        // A block of rows this tall is no single rule, and all its segments are dropped together.
        if (bottom - top > 12) continue;
        const std::uint32_t mid = top + (bottom - top) / 2;
        std::stable_sort(group.begin(), group.end(), [](const RulingLine& a, const RulingLine& b) {
            return a.start < b.start;
        });
        std::vector<RulingLine> spans;
        for (const auto& segment : group) {
            // Segments from different rows join when they overlap or leave a gap of at most 3
            // pixels, which mends a slightly slanted or broken rule.
            if (!spans.empty() && segment.start <= spans.back().end + 3) {
                spans.back().end = std::max(spans.back().end, segment.end);
            } else {
                spans.push_back({mid, segment.start, segment.end});
            }
        }
        // Luminance difference that still counts as the same stroke: half the contrast, but at
        // least 3.
        const int similar = contrast / 2 < 4 ? 3 : contrast / 2;
        std::vector<std::uint32_t> samples;
        for (const auto& span : spans) {
            // Samples at 1/8, 3/8, 5/8 and 7/8 of the span, so a crossing rule at an end or the
            // centre is less likely to be hit. A span from 100 to 180 is sampled at 110, 130, 150
            // and 170.
            for (const std::uint32_t k : {1u, 3u, 5u, 7u}) {
                const std::uint32_t sx =
                    span.start +
                    static_cast<std::uint32_t>((std::uint64_t{span.end - span.start} * k) / 8);
                const int reference = at(sx, mid);
                std::uint32_t above = 0, below = 0;
                while (above < 16 && mid >= above + 1 &&
                       std::abs(at(sx, mid - above - 1) - reference) <= similar)
                    ++above;
                while (below < 16 && mid + below + 1 < height &&
                       std::abs(at(sx, mid + below + 1) - reference) <= similar)
                    ++below;
                const std::uint32_t found = above + below;
                // Takes the centre of the stroke: with mid 50, 1 similar row above and 3 below,
                // found is 4 and the sample 51. Thicker matches, such as a point where a vertical
                // rule crosses, are left out.
                if (found < 13) samples.push_back(mid - above + found / 2);
            }
        }
        if (!samples.empty()) {
            std::sort(samples.begin(), samples.end());
            // All spans of the group share the median, so the pieces of a broken rule stay at one
            // position and coverage can add them up. Without samples they keep mid.
            for (auto& span : spans)
                span.position = samples[samples.size() / 2];
        }
        result.insert(result.end(), spans.begin(), spans.end());
        if (result.size() > kMaxLines) return std::nullopt;
    }
    return result;
}

// Pairs each line with at most one later line up to 6 pixels away and replaces both by one in the
// middle. Lines without a partner pass through unchanged.
std::vector<RulingLine> merge_ruling_lines(std::vector<RulingLine> lines) {
    std::sort(lines.begin(), lines.end(), by_position_then_start);
    std::vector<bool> consumed(lines.size(), false);
    std::vector<RulingLine> merged;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (consumed[i]) continue;
        RulingLine line = lines[i];
        const std::uint32_t p = line.position;
        for (std::size_t k = i + 1; k < lines.size() && lines[k].position <= p + 6; ++k) {
            // Pieces at the same position are parts of one broken rule; they stay separate, and
            // coverage unites them.
            if (consumed[k] || lines[k].position == p) continue;
            const std::int64_t overlap = std::max<std::int64_t>(
                0, static_cast<std::int64_t>(std::min(line.end, lines[k].end)) -
                       std::max(line.start, lines[k].start));
            const std::int64_t shorter =
                std::min(line.end - line.start, lines[k].end - lines[k].start);
            // The overlap must reach 80 % of the shorter line: with lengths 100 and 300, at least
            // 80 shared pixels.
            if (overlap * 5 >= shorter * 4) {
                consumed[k] = true;
                line.position = p + (lines[k].position - p) / 2;
                line.start = std::min(line.start, lines[k].start);
                line.end = std::max(line.end, lines[k].end);
                break;
            }
        }
        merged.push_back(line);
    }
    // Averaging can break the order: 100 merged with 106 becomes 103 and stands before an unmerged
    // 101.
    std::sort(merged.begin(), merged.end(), by_position_then_start);
    return merged;
}

// Ascending and without duplicates; fold_double_rules searches the result by bisection and
// closed_grid uses it as the grid's edges.
std::vector<std::uint32_t> ruling_line_positions(const std::vector<RulingLine>& lines) {
    std::vector<std::uint32_t> positions;
    for (const auto& line : lines)
        positions.push_back(line.position);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

// The root of a takes over the set of b. Joining two slots of the same set changes nothing.
void union_sets(std::vector<std::size_t>& parents, std::size_t a, std::size_t b) {
    const std::size_t root_a = find_root(parents, a);
    const std::size_t root_b = find_root(parents, b);
    parents[root_b] = root_a;
}

// Returns nothing when the image size is out of bounds or a scan passes a limit; an image without
// enough contrast gives an empty set with status NoRules instead.
std::optional<RulingLineSet> build_ruling_line_set(const image::BgraImage& image,
                                                   std::span<const OcrBox> text_boxes) {
    const std::uint32_t w = image.width, h = image.height;
    if (w < 8 || h < 8 || w > 16'384 || h > 16'384 || std::uint64_t{w} * h > 32'000'000 ||
        !image.has_consistent_size()) {
        return std::nullopt;
    }
    const std::size_t n = std::size_t{w} * h;
    std::vector<std::uint8_t> luma(n);
    std::size_t histogram[256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        luma[i] = luminance_of_bgra(image.pixels[i * 4], image.pixels[i * 4 + 1],
                                    image.pixels[i * 4 + 2]);
        ++histogram[luma[i]];
    }
    // Ignores about 0.5 % of the pixels at each end of the histogram, so a few specks do not set
    // the contrast: of 1,000,000 pixels, 5,000 at either end.
    const std::size_t k = n / 200;
    int lo = -1, hi = 255;
    std::size_t cumulative = 0;
    for (int level = 0; level < 256; ++level) {
        cumulative += histogram[level];
        if (lo < 0 && cumulative > k) lo = level;
        if (cumulative > n - k) {
            hi = level;
            break;
        }
    }
    const int contrast = hi < lo ? 0 : hi - lo;
    if (contrast < 24) return RulingLineSet{};
    // An eighth of the contrast, but at least 12: contrast 200 gives 25, contrast 100 gives 12.
    const auto threshold = static_cast<std::int16_t>(contrast / 8 >= 13 ? contrast / 8 : 12);
    // Column x becomes row x, so the row scan finds vertical rules; their position is then an x
    // and their extent runs along y.
    std::vector<std::uint8_t> transposed(n);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x)
            transposed[std::size_t{x} * h + y] = luma[std::size_t{y} * w + x];
    }
    std::vector<OcrBox> transposed_boxes;
    // The boxes trade axes as well, since the scan expects them in the coordinates of the image it
    // is given.
    for (const auto& box : text_boxes)
        transposed_boxes.push_back({box.y, box.x, box.height, box.width});
    // The rows and the transposed columns are scanned side by side; the scans never fail.
    using Scan = std::optional<std::vector<RulingLine>>;
    auto scans = core::run_tasks_in_order<Scan>(
        "brivanta-table-lines", 2, 2, [&](std::size_t direction) -> core::Result<Scan> {
            return direction == 0
                       ? detect_table_lines(luma, w, h, threshold, text_boxes)
                       : detect_table_lines(transposed, h, w, threshold, transposed_boxes);
        });
    auto& horizontal = (*scans)[0];
    auto& vertical = (*scans)[1];
    // An empty optional here means that a scan passed its limit, not that it found no lines.
    if (!horizontal || !vertical) return std::nullopt;
    RulingLineSet set;
    set.horizontal = merge_ruling_lines(std::move(*horizontal));
    set.vertical = merge_ruling_lines(std::move(*vertical));
    // Dropping verticals can leave a horizontal without an end, so the horizontals are checked
    // again against the verticals that remain. The set itself keeps the unfiltered merged lines.
    const auto h1 = anchored(set.horizontal, set.vertical);
    const auto v1 = anchored(set.vertical, h1);
    const auto h2 = anchored(h1, v1);
    set.grid = closed_grid(h2, v1);
    if (set.grid) {
        set.status = RuleStatus::ClosedGrid;
    } else {
        // Counts distinct rows among all merged horizontals, anchored or not; verticals play no
        // part, so a region with only vertical rules reports NoRules.
        set.status = ruling_line_positions(set.horizontal).size() < 3 ? RuleStatus::NoRules
                                                                      : RuleStatus::HorizontalRules;
    }
    return set;
}

} // namespace brivanta::ocr
