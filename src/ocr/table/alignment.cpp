/*
 * Builds a table grid from the positions of text pieces and, when ruling lines are given, lets
 * them move its edges. Pieces are joined into segments line by line, segments are grouped into
 * rows by vertical centre, wrapped values join the row above, and gaps that enough rows share
 * become column separators. Each step relies on the order left by the one before: row grouping
 * needs segments sorted by centre, and gap finding needs each row sorted by x. A failed check
 * gives up the whole grid, except in the wrapped-value step, which then leaves the rows as they
 * were.
 */
#include "ocr/table/alignment.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

#include "ocr/table/snapping.hpp"

namespace brivanta::ocr {

namespace {

// Ceiling for saturating sums, and the starting value of minimum searches, where the first real
// coordinate replaces it.
constexpr std::uint32_t kMaxU32 = std::numeric_limits<std::uint32_t>::max();

// A run of pieces of one OCR line that touch or nearly touch; x1 and y1 are exclusive.
struct Segment {
    std::uint32_t x0, x1, y0, y1;
    // Adds half the height to the start because y0 + y1 could overflow 32 bits. It rounds down: 10
    // to 15 gives 12.
    std::uint32_t centre() const { return y0 + (y1 - y0) / 2; }
};

// One text row in the making; lo and hi are the smallest y0 and largest y1 among its segments. It
// is created with one segment and later steps only add to it. The segments are in order of centre
// until sort_by_x runs.
struct Cluster {
    std::uint32_t lo, hi;
    std::vector<Segment> segments;
    std::uint32_t centre() const { return lo + (hi - lo) / 2; }
};

// A horizontal stretch with an exclusive end, used for text and for free space alike.
struct Interval {
    std::uint32_t x0, x1;
};

std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }
// Stops at 0 instead of wrapping, so a search window never begins before the page does and
// overlapping rows count as having no gap.
std::uint32_t saturating_sub(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }
// Compares with the room that is left before adding, since a + b could already have wrapped by the
// time it was tested.
std::uint32_t saturating_add(std::uint32_t a, std::uint32_t b) {
    return a > kMaxU32 - b ? kMaxU32 : a + b;
}

void sort_by_x(std::vector<Segment>& segments) {
    std::stable_sort(segments.begin(), segments.end(),
                     [](const Segment& a, const Segment& b) { return a.x0 < b.x0; });
}

// Needs segments sorted by x0, because only the last interval is tried. With a join_gap of 16,
// segments 0 to 50, 60 to 90 and 120 to 150 become 0 to 90 and 120 to 150. Neighbouring results
// lie more than join_gap apart, so callers can subtract them without wrapping.
std::vector<Interval> merge_intervals(const std::vector<Segment>& segments,
                                      std::uint32_t join_gap) {
    std::vector<Interval> intervals;
    for (const auto& s : segments) {
        if (!intervals.empty() && s.x0 <= std::uint64_t{intervals.back().x1} + join_gap) {
            // A segment may end inside the interval already built, so the end must not move back.
            intervals.back().x1 = std::max(intervals.back().x1, s.x1);
        } else {
            intervals.push_back({s.x0, s.x1});
        }
    }
    return intervals;
}

// Works on one OCR line at a time, so pieces of different lines never share a segment here, even
// when they sit side by side. Putting those together is left to cluster_rows.
std::vector<Segment> build_segments(const std::vector<TextPiece>& pieces) {
    std::map<std::uint64_t, std::vector<TextPiece>> by_line;
    for (const auto& p : pieces)
        by_line[p.line].push_back(p);
    std::vector<Segment> segments;
    for (auto& [line, line_pieces] : by_line) {
        std::stable_sort(line_pieces.begin(), line_pieces.end(),
                         [](const TextPiece& a, const TextPiece& b) { return a.x < b.x; });
        std::optional<Segment> current;
        for (const auto& p : line_pieces) {
            if (current) {
                // The allowed gap is half the smaller of the two heights: 10 for a run 24 high and
                // a piece 20 high. The next line keeps it from falling below 3, so very small text
                // can still join.
                std::uint32_t t = std::min(p.height, current->y1 - current->y0) / 2;
                if (t < 4) t = 3;
                if (p.x <= std::uint64_t{current->x1} + t) {
                    current->x1 = std::max(current->x1, p.x + p.width);
                    current->y0 = std::min(current->y0, p.y);
                    current->y1 = std::max(current->y1, p.y + p.height);
                    continue;
                }
                segments.push_back(*current);
            }
            current = Segment{p.x, p.x + p.width, p.y, p.y + p.height};
        }
        // The last run of a line has no later piece to close it, so it is stored here.
        if (current) segments.push_back(*current);
    }
    return segments;
}

// Compares each segment with the newest cluster only, so the input must be sorted by centre;
// otherwise one row could be split into several clusters.
std::vector<Cluster> cluster_rows(const std::vector<Segment>& segments, std::uint32_t h) {
    std::vector<Cluster> clusters;
    for (const auto& s : segments) {
        if (!clusters.empty()) {
            auto& last = clusters.back();
            // Three fifths of the larger of median and own height: with both at 20, centres up to
            // 12 apart share a row. The cluster's centre moves as lo and hi widen, so the order of
            // the segments matters.
            const std::uint32_t reach = 3 * std::max(h, s.y1 - s.y0) / 5;
            if (distance(s.centre(), last.centre()) <= reach) {
                last.lo = std::min(last.lo, s.y0);
                last.hi = std::max(last.hi, s.y1);
                last.segments.push_back(s);
                continue;
            }
        }
        clusters.push_back({s.y0, s.y1, {s}});
    }
    return clusters;
}

// Row edges halfway between neighbouring rows. Detected text boxes reach well past the ink, so in
// a dense table the boxes of neighbouring rows overlap; the edge then goes to the middle of the
// overlap, which still lies between the two rows' centres.
std::optional<std::vector<std::uint32_t>> row_edges_of(const std::vector<Cluster>& clusters) {
    // Needs at least one cluster, which the caller's check on the row count ensures.
    std::vector<std::uint32_t> edges{clusters.front().lo};
    for (std::size_t k = 1; k < clusters.size(); ++k) {
        // Rows 10 to 34 and 30 to 54 overlap; their edge is (34 + 30) / 2 = 32, between the
        // centres 22 and 42. The sum is taken in 64 bits so that it cannot wrap.
        const auto edge =
            static_cast<std::uint32_t>((std::uint64_t{clusters[k - 1].hi} + clusters[k].lo) / 2);
        // Edges must rise strictly and keep each row's centre on its own side. Rows that overlap
        // too deeply for that have no usable edges.
        if (edge <= edges.back() || edge < clusters[k - 1].centre() ||
            edge > clusters[k].centre()) {
            return std::nullopt;
        }
        edges.push_back(edge);
    }
    if (clusters.back().hi <= edges.back()) return std::nullopt;
    edges.push_back(clusters.back().hi);
    return edges;
}

struct LabelValue {
    std::uint32_t a, b, c; // left block start and end, right block start
};

// The label and value blocks of one row: the widest gap between its intervals, when the label
// block before it is narrow and the gap wide.
std::optional<LabelValue> label_value_candidate(const Cluster& cluster, std::uint32_t h,
                                                std::uint32_t join_gap) {
    const auto intervals = merge_intervals(cluster.segments, join_gap);
    if (intervals.size() < 2) return std::nullopt;
    // Names a gap by the interval on its left, so gap i lies between intervals i and i + 1. On
    // equal widths the rightmost gap wins.
    std::size_t widest = 0;
    for (std::size_t i = 1; i + 1 < intervals.size(); ++i) {
        if (intervals[i + 1].x0 - intervals[i].x1 >=
            intervals[widest + 1].x0 - intervals[widest].x1)
            widest = i;
    }
    const std::uint64_t gap = intervals[widest + 1].x0 - intervals[widest].x1;
    // With h at 20, the label block may span at most 240 and the gap must be at least 40.
    if (std::uint64_t{intervals[widest].x1} - intervals[0].x0 > 12ull * h || gap < 2ull * h)
        return std::nullopt;
    return LabelValue{intervals[0].x0, intervals[widest].x1, intervals[widest + 1].x0};
}

// A single rule has to reach from left to right; two shorter ones that cover the stretch together
// do not count. For overlapping rows top is greater than bottom, so no rule can match.
bool ruled_between(const RulingLineSet* lines, std::uint32_t top, std::uint32_t bottom,
                   std::uint32_t left, std::uint32_t right) {
    if (!lines) return false;
    return std::any_of(lines->horizontal.begin(), lines->horizontal.end(), [&](const auto& line) {
        return line.position >= top && line.position <= bottom && line.start <= left &&
               line.end >= right;
    });
}

// A form of labels on the left and values on the right: rows that hold only a value (a wrapped
// continuation) join the row above. The clusters stay unchanged when the layout does not hold.
void merge_wrapped_values(std::vector<Cluster>& clusters, const std::vector<TextPiece>& pieces,
                          const RulingLineSet* lines, std::uint32_t h, std::uint32_t join_gap) {
    std::vector<LabelValue> candidates;
    for (const auto& cluster : clusters) {
        if (const auto candidate = label_value_candidate(cluster, h, join_gap))
            candidates.push_back(*candidate);
    }
    if (candidates.empty()) return;
    // Compares only where label and value start. The label's end is left out because it changes
    // with the length of the text.
    const auto agrees = [h](const LabelValue& x, const LabelValue& y) {
        return distance(x.a, y.a) <= h && distance(x.c, y.c) <= h;
    };
    std::size_t pick = 0, best_support = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto support = static_cast<std::size_t>(
            std::count_if(candidates.begin(), candidates.end(),
                          [&](const LabelValue& other) { return agrees(other, candidates[i]); }));
        // Each candidate counts itself, so support is at least 1 and the first one always replaces
        // the start values. On a tie the later candidate is taken.
        if (support >= best_support) {
            best_support = support;
            pick = i;
        }
    }
    const LabelValue chosen = candidates[pick];
    std::size_t agreeing = 0;
    // Become the rightmost label end and the leftmost value start among the agreeing rows, so the
    // space between them is free in all of those rows.
    std::uint32_t r = 0, s = kMaxU32;
    for (const auto& candidate : candidates) {
        if (!agrees(candidate, chosen)) continue;
        ++agreeing;
        r = std::max(r, candidate.b);
        s = std::min(s, candidate.c);
    }
    // Three agreeing rows are the least that count as a form. With r at 120, s at 200 and join_gap
    // at 16, 136 is below 200 and the split falls at 160.
    if (agreeing < 3 || std::uint64_t{r} + join_gap >= s) return;
    const std::uint32_t split = r + (s - r) / 2;

    // This loop only checks. Every row must fit the form before the next loop moves anything out
    // of clusters, which is what lets the early returns leave them intact.
    std::vector<bool> has_left(clusters.size(), false);
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const auto& segments = clusters[k].segments;
        const Segment* first_left = nullptr;
        const Segment* last_left = nullptr;
        for (const auto& segment : segments) {
            // Text running across the split belongs to neither side, so one such segment rules out
            // the form.
            if (segment.x0 < split && split < segment.x1) return;
            if (segment.x0 < split) {
                if (!first_left) first_left = &segment;
                last_left = &segment;
            }
        }
        if (first_left) {
            // The segments are in x order, so these two tests bound the label side: it must start
            // near the chosen label start and end no more than h past r.
            if (distance(first_left->x0, chosen.a) > h || last_left->x1 > std::uint64_t{r} + h)
                return;
            const auto left_pieces =
                std::count_if(pieces.begin(), pieces.end(), [&](const auto& p) {
                    const std::uint32_t cx = p.x + p.width / 2, cy = p.y + p.height / 2;
                    return cx < split && cy >= clusters[k].lo && cy < clusters[k].hi;
                });
            // A label side may hold at most 12 pieces, counted by their centres; more than that
            // reads as running text, not a label.
            if (left_pieces >= 13) return;
            has_left[k] = true;
        } else if (segments.empty() || distance(segments.front().x0, s) > h) {
            // A row without a label has to start within h of the value column to be taken for a
            // continuation.
            return;
        }
    }

    std::vector<Cluster> merged;
    std::vector<bool> merged_has_left;
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        auto& cluster = clusters[k];
        // Only a row that has a label can take in continuations. A value without a label at the
        // very top, or below another such row, stays a row of its own.
        if (!has_left[k] && !merged.empty() && merged_has_left.back()) {
            auto& previous = merged.back();
            const std::uint32_t gap = saturating_sub(cluster.lo, previous.hi);
            // With h at 20 the gap may be at most 12. A rule between the two rows marks them as
            // separate entries however close they are.
            if (gap <= 3 * h / 5 && !ruled_between(lines, previous.hi, cluster.lo, r, s)) {
                previous.segments.insert(previous.segments.end(), cluster.segments.begin(),
                                         cluster.segments.end());
                // Growing hi lets a third or fourth wrapped line be measured from the one just
                // added.
                previous.hi = std::max(previous.hi, cluster.hi);
                continue;
            }
        }
        merged.push_back(std::move(cluster));
        merged_has_left.push_back(has_left[k]);
    }
    // Appended segments start again from the left, while merge_intervals needs the whole row in x
    // order.
    for (auto& cluster : merged)
        sort_by_x(cluster.segments);
    clusters = std::move(merged);
}

// Both lists are filled together: windows[i] is the full gap band in which separators[i] was
// placed.
struct Columns {
    std::vector<std::uint32_t> separators;
    std::vector<SnapWindow> windows;
};

// Where a column separator goes in the gap band [from, to) that enough rows leave free: the middle
// of the widest part that no text of any row crosses, so that a header wider than its column's
// body stays in its own cell. A band crossed everywhere (a heading over several columns) keeps its
// middle.
std::uint32_t separator_within(std::uint32_t from, std::uint32_t to,
                               const std::vector<Cluster>& clusters) {
    // Text is clipped to the band, so what lies outside cannot affect the widths compared below.
    std::vector<Interval> crossing;
    for (const auto& cluster : clusters) {
        for (const auto& s : cluster.segments) {
            if (s.x0 < to && s.x1 > from)
                crossing.push_back({std::max(s.x0, from), std::min(s.x1, to)});
        }
    }
    std::sort(crossing.begin(), crossing.end(),
              [](const Interval& a, const Interval& b) { return a.x0 < b.x0; });
    Interval widest{from, from};
    std::uint32_t free_from = from;
    const auto consider = [&](std::uint32_t free_to) {
        if (free_to > free_from && free_to - free_from > widest.x1 - widest.x0)
            widest = {free_from, free_to};
    };
    for (const auto& c : crossing) {
        consider(c.x0);
        // Crossing pieces may overlap or contain one another, so the start of the free space must
        // not move back.
        free_from = std::max(free_from, c.x1);
    }
    consider(to);
    if (widest.x1 == widest.x0) widest = {from, to};
    // In a band from 100 to 160 with a header reaching 120, the free part is 120 to 160 and the
    // separator goes to 140. If text covers the whole band, the result is its middle, 130.
    return widest.x0 + (widest.x1 - widest.x0) / 2;
}

// Column separators in gap bands that at least `support` rows agree on.
Columns column_separators(const std::vector<Cluster>& clusters, std::uint32_t join_gap,
                          std::int64_t support) {
    // Holds the change at each x in the number of rows that are free there: plus one where a gap
    // opens, minus one where it closes. The ordered map lets the loop below sweep from left to
    // right with a running sum.
    std::map<std::uint32_t, std::int64_t> coverage;
    for (const auto& cluster : clusters) {
        const auto intervals = merge_intervals(cluster.segments, join_gap);
        for (std::size_t i = 1; i < intervals.size(); ++i) {
            coverage[intervals[i - 1].x1] += 1;
            coverage[intervals[i].x0] -= 1;
        }
        // A row of cells that stops early has empty cells on its right (a statement's debit and
        // credit columns, filled in turn): it leaves every column gap there free.
        if (intervals.size() >= 2) coverage[intervals.back().x1] += 1;
    }
    Columns columns;
    std::int64_t sum = 0;
    std::optional<std::uint32_t> opened;
    for (const auto& [x, delta] : coverage) {
        sum += delta;
        if (!opened && sum >= support) {
            opened = x;
        } else if (opened && sum < support) {
            // With support 3 and gaps 50 to 90, 60 to 95 and 55 to 100, the sum reaches 3 at 60
            // and drops at 90, giving the band 60 to 90. Bands narrower than join_gap are dropped.
            // One still open after the last x gets no separator, since no text follows it.
            if (x - *opened >= join_gap) {
                columns.separators.push_back(separator_within(*opened, x, clusters));
                columns.windows.push_back({*opened, x});
            }
            opened.reset();
        }
    }
    return columns;
}

// Snaps both axes to the region's rules; a region ruled only across, between most of its text
// rows, takes its rules as rows.
void snap_to_rules(std::vector<std::uint32_t>& row_edges, std::vector<std::uint32_t>& column_edges,
                   const std::vector<Cluster>& clusters, const Columns& columns,
                   const RulingLineSet& lines, std::uint32_t h) {
    // Copied before any snapping, so the row step below measures rules against the width of the
    // text and not against moved edges.
    const std::uint32_t left = column_edges.front(), right = column_edges.back();
    // One window per edge, in the same order: the left side, each gap band, the right side. The
    // outer windows reach only outwards, away from the text.
    std::vector<SnapWindow> column_windows{{saturating_sub(left, 3 * h), left}};
    column_windows.insert(column_windows.end(), columns.windows.begin(), columns.windows.end());
    column_windows.push_back({right, saturating_add(right, 3 * h)});
    snap_edges_to_lines(column_edges, column_windows, lines.vertical, row_edges.front(),
                        row_edges.back());

    const std::uint32_t top = row_edges.front(), bottom = row_edges.back();
    std::vector<SnapWindow> row_windows{{saturating_sub(top, 2 * h), top}};
    for (std::size_t k = 1; k < clusters.size(); ++k)
        row_windows.push_back({clusters[k - 1].hi, clusters[k].lo});
    row_windows.push_back({bottom, saturating_add(bottom, 2 * h)});
    snap_edges_to_lines(row_edges, row_windows, lines.horizontal, left, right);

    if (lines.status != RuleStatus::HorizontalRules) return;
    std::vector<std::uint32_t> across;
    for (const auto& line : lines.horizontal) {
        // A rule may stop up to h short of either side and still count as crossing the table.
        if (line.start <= std::uint64_t{left} + h && std::uint64_t{line.end} + h >= right)
            across.push_back(line.position);
    }
    std::sort(across.begin(), across.end());
    across.erase(std::unique(across.begin(), across.end()), across.end());
    // Rules drawn only above and below a header and at the table's ends (a booktabs look) leave
    // many text rows between two rules: those rows are the table's, not the rules'.
    if (across.size() >= 3 && across.size() <= 257 && across.front() <= row_edges.front() &&
        across.back() >= row_edges.back() && 2 * (across.size() - 1) >= clusters.size()) {
        // There is one row fewer than there are rules, so 10 text rows need at least 6 rules,
        // because 2 * 5 reaches 10. From here on the number of rows can differ from the number of
        // clusters.
        row_edges = std::move(across);
    }
}

} // namespace

// Points exactly on an outer edge count as inside. The pair comes back with the row first, the
// order in which the occupancy check below indexes it.
std::optional<std::pair<std::size_t, std::size_t>>
slot_of_piece(const TextPiece& piece, const std::vector<std::uint32_t>& row_edges,
              const std::vector<std::uint32_t>& column_edges) {
    if (row_edges.size() < 2 || column_edges.size() < 2) return std::nullopt;
    const std::uint32_t cx = piece.x + piece.width / 2, cy = piece.y + piece.height / 2;
    if (cx < column_edges.front() || cx > column_edges.back() || cy < row_edges.front() ||
        cy > row_edges.back()) {
        return std::nullopt;
    }
    return std::pair{band_of(row_edges, cy), band_of(column_edges, cx)};
}

std::optional<TableGrid> build_alignment_grid(const std::vector<TextPiece>& pieces,
                                              const RulingLineSet* lines, PieceMode mode) {
    const bool strict = mode == PieceMode::Strict;
    auto segments = build_segments(pieces);
    if (segments.empty()) return std::nullopt;
    // cluster_rows depends on this order by centre; x0 only settles ties.
    std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return a.centre() < b.centre() || (a.centre() == b.centre() && a.x0 < b.x0);
    });
    std::vector<std::uint32_t> heights;
    for (const auto& s : segments)
        heights.push_back(s.y1 - s.y0);
    const std::uint32_t h = median_of(heights);
    // Four fifths of the median height but at least 8: a median of 20 gives 16. Gaps up to this
    // size count as space between words, not between columns.
    const std::uint32_t join_gap = std::max<std::uint32_t>(8, 4 * h / 5);

    auto clusters = cluster_rows(segments, h);
    if (clusters.size() > 256 || clusters.size() < (strict ? 3u : 1u)) return std::nullopt;
    for (auto& cluster : clusters)
        sort_by_x(cluster.segments);
    // Runs before the support is worked out, since a row with only a wrapped value offers no
    // column gap yet would raise the number of rows that must agree.
    merge_wrapped_values(clusters, pieces, lines, h, join_gap);

    std::uint32_t left = kMaxU32, right = 0;
    for (const auto& s : segments) {
        left = std::min(left, s.x0);
        right = std::max(right, s.x1);
    }
    const auto v = static_cast<std::int64_t>(clusters.size());
    // Three fifths of the rows in strict mode and two fifths otherwise, rounded up and at least 2:
    // 10 rows need 6 or 4. The lenient value is capped at the row count, so a single row can still
    // form columns.
    const std::int64_t support =
        strict ? std::max<std::int64_t>(2, (3 * v + 4) / 5)
               : std::min<std::int64_t>(v, std::max<std::int64_t>(2, (2 * v + 4) / 5));
    const Columns columns = column_separators(clusters, join_gap, support);
    if (columns.separators.size() >= 128 || (strict && columns.separators.empty()))
        return std::nullopt;
    std::vector<std::uint32_t> column_edges{left};
    column_edges.insert(column_edges.end(), columns.separators.begin(), columns.separators.end());
    column_edges.push_back(right);
    auto row_edges = row_edges_of(clusters);
    if (!row_edges) return std::nullopt;
    if (lines) snap_to_rules(*row_edges, column_edges, clusters, columns, *lines, h);

    TableGrid grid{*row_edges, column_edges, {}, 0.75f, TableSource::Alignment};
    const std::size_t rows = row_edges->size() - 1, column_count = column_edges.size() - 1;
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> spans;
    for (const auto& cluster : clusters) {
        for (const auto& s : cluster.segments) {
            // x1 is exclusive, so the last covered position decides the column. A segment from 20
            // to 100 ends at 99 and does not touch a column that starts at 100.
            const std::uint32_t last_x = s.x1 == 0 ? 0 : s.x1 - 1;
            // The edges may have changed through snapping. A segment outside them has no band, so
            // the grid is dropped.
            if (s.centre() < row_edges->front() || s.centre() > row_edges->back() ||
                s.x0 < column_edges.front() || s.x0 > column_edges.back() ||
                last_x < column_edges.front() || last_x > column_edges.back()) {
                return std::nullopt;
            }
            const std::size_t row = band_of(*row_edges, s.centre());
            const std::size_t first = band_of(column_edges, s.x0),
                              last = band_of(column_edges, last_x);
            if (last <= first) continue;
            // In strict mode only the top row, where headings stand, may hold text across several
            // columns.
            if (strict && row != 0) return std::nullopt;
            const std::size_t span = last - first + 1;
            // Two spans that start in different columns of one row must not share a column, or the
            // cells built below would overlap.
            for (const auto& [key, other] : spans) {
                if (key.first == row && key.second != first && key.second < first + span &&
                    first < key.second + other) {
                    return std::nullopt;
                }
            }
            spans[{row, first}] = span;
        }
    }
    for (std::size_t r = 0; r < rows; ++r) {
        // Moves on by the span, so slots covered by a wide cell get no cell of their own.
        for (std::size_t c = 0; c < column_count;) {
            const auto found = spans.find({r, c});
            const std::size_t span = found == spans.end() ? 1 : found->second;
            const auto rect = cell_rect_from_edges(grid, r, c, 1, span);
            if (!rect) return std::nullopt;
            grid.cells.push_back(
                {"", r, c, 1, span, rect->x, rect->y, rect->width, rect->height, 0.75f});
            c += span;
        }
    }
    if (strict) {
        std::vector<std::uint8_t> occupied(rows * column_count, 0);
        for (const auto& p : pieces) {
            if (const auto slot = slot_of_piece(p, *row_edges, column_edges))
                occupied[slot->first * column_count + slot->second] = 1;
        }
        const auto count =
            static_cast<std::size_t>(std::count(occupied.begin(), occupied.end(), 1));
        // At least three fifths of the slots must hold a piece's centre. Of 12 slots, 8 pass
        // because 40 is not below 36, while 7 give 35 and fail.
        if (count * 5 < rows * column_count * 3) return std::nullopt;
    }
    if (!validate_table_grid(grid)) return std::nullopt;
    return grid;
}

} // namespace brivanta::ocr
