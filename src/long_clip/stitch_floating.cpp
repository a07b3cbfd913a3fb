/*
 * Looks for pixels that are equal at the same position in both frames yet differ from where the
 * scroll would have carried them. Rows are scanned top to bottom between the fixed bands, each
 * row's runs of such pixels join clusters from earlier rows, and clusters with enough rows become
 * padded, merged row intervals. The scan order matters, because a cluster's age and height are
 * measured from the current row.
 */
#include "long_clip/stitch_floating.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace brivanta::long_clip {
namespace {

constexpr std::size_t kMaxClusters = 64;

// A growing bounding box with exclusive ends. `rows` counts the distinct rows that contributed a
// run, so it can be smaller than the box height when there are gaps.
struct Cluster {
    std::uint32_t first_column = 0;
    std::uint32_t end_column = 0;
    std::int64_t first_row = 0;
    std::int64_t end_row = 0;
    std::int64_t last_row = 0;
    std::uint32_t rows = 0;
};

}  // namespace

std::vector<LineInterval> find_floating_rows(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> next,
                                             std::uint32_t width, std::uint32_t height, std::uint32_t first_content_row,
                                             std::uint32_t trailing_band, std::int32_t displacement) {
    const std::int64_t h = height;
    const std::int64_t s = first_content_row;
    const std::int64_t d = displacement;
    if (h < trailing_band) return {};
    const std::int64_t E = h - trailing_band;
    const std::uint64_t area = static_cast<std::uint64_t>(width) * height;
    // Without movement, or with a shift as long as the content, no row has a scrolled counterpart
    // to compare. Width 24 and height 12 are the smallest sizes at which a run of 8 pixels and a
    // cluster of 4 rows fit the one-third limits below.
    if (d == 0 || s >= E || std::llabs(d) >= E - s || previous.size() != area || next.size() != area || width < 24 ||
        height < 12)
        return {};
    // The tolerated gap is a sixth of the height, between 4 and 96 rows: height 60 gives 10,
    // height 12 gives 4 and height 1200 gives 96.
    std::int64_t gap = std::min<std::int64_t>(h / 6, 96);
    if (gap < 5) gap = 4;
    const std::uint32_t max_width = width / 3;
    const std::int64_t max_height = h / 3;
    const auto at = [width](std::span<const std::uint8_t> f, std::int64_t row, std::uint32_t x) {
        return static_cast<int>(f[static_cast<std::size_t>(row) * width + x]);
    };
    // The pixel must stay within 2 levels in place and differ by more than 15 from its scrolled
    // counterpart in at least one direction. Counterparts outside the content rows are not
    // consulted.
    const auto floating = [&](std::int64_t m, std::uint32_t x) {
        if (std::abs(at(next, m, x) - at(previous, m, x)) > 2) return false;
        if (m + d >= s && m + d < E && std::abs(at(next, m, x) - at(previous, m + d, x)) > 15) return true;
        return m - d >= s && m - d < E && std::abs(at(previous, m, x) - at(next, m - d, x)) > 15;
    };
    const auto row = [width](std::span<const std::uint8_t> f, std::int64_t r) {
        return f.data() + static_cast<std::size_t>(r) * width;
    };
    // A row whose scrolled counterparts match it exactly holds no floating pixel; on a page
    // without floating objects that is nearly every row, settled by one comparison each.
    const auto row_follows_scroll = [&](std::int64_t m) {
        const bool ahead = m + d >= s && m + d < E;
        const bool behind = m - d >= s && m - d < E;
        return (!ahead || std::memcmp(row(next, m), row(previous, m + d), width) == 0) &&
               (!behind || std::memcmp(row(previous, m), row(next, m - d), width) == 0);
    };
    std::vector<Cluster> clusters;
    for (std::int64_t m = s; m < E; ++m) {
        if (row_follows_scroll(m)) continue;
        std::uint32_t x = 0;
        while (x < width) {
            if (!floating(m, x)) {
                ++x;
                continue;
            }
            const std::uint32_t x0 = x;
            while (x < width && floating(m, x)) ++x;
            const std::uint32_t x1 = x;
            const std::uint32_t run = x1 - x0;
            // Runs under 8 pixels are treated as noise, and runs wider than a third of the frame
            // are too large for a small object.
            if (run <= 7 || run > max_width) continue;
            std::optional<std::size_t> taker;
            std::uint32_t taker_overlap = 0;
            for (std::size_t i = 0; i < clusters.size(); ++i) {
                const Cluster& c = clusters[i];
                // Up to `gap` empty rows may separate two runs: with last_row 10 and gap 4, row 15
                // can still join but row 16 cannot.
                if (c.last_row + gap + 1 < m) continue;
                const std::uint32_t lo = std::max(c.first_column, x0);
                const std::uint32_t hi = std::min(c.end_column, x1);
                if (lo >= hi) continue;
                const std::uint32_t merged = std::max(c.end_column, x1) - std::min(c.first_column, x0);
                // Joining must not push the box past a third of the width or height; otherwise the
                // run looks for another cluster or starts its own.
                if (merged > max_width || m - c.first_row + 1 > max_height) continue;
                const std::uint32_t overlap = hi - lo;
                // Prefers the cluster touched most recently, then the wider column overlap; on a
                // full tie the later cluster wins.
                if (!taker || c.last_row > clusters[*taker].last_row ||
                    (c.last_row == clusters[*taker].last_row && overlap >= taker_overlap)) {
                    taker = i;
                    taker_overlap = overlap;
                }
            }
            if (taker) {
                Cluster& c = clusters[*taker];
                c.first_column = std::min(c.first_column, x0);
                c.end_column = std::max(c.end_column, x1);
                c.end_row = m + 1;
                // A second run in the same row widens the box without counting the row again.
                if (c.last_row != m) ++c.rows;
                c.last_row = m;
            } else {
                // Too many separate clusters abandon the search with an empty result instead of a
                // partial one.
                if (clusters.size() == kMaxClusters) return {};
                clusters.push_back({x0, x1, m, m + 1, m, 1});
            }
        }
    }
    std::vector<LineInterval> intervals;
    // Four contributing rows are required. The interval gains 4 rows on each side, clamped to the
    // content: rows 100 to 109 become 96 to 114, end exclusive.
    for (const Cluster& c : clusters)
        if (c.rows > 3)
            intervals.push_back({static_cast<std::int32_t>(std::max(c.first_row - 4, s)),
                                 static_cast<std::int32_t>(std::min(c.end_row + 4, E))});
    std::sort(intervals.begin(), intervals.end(),
              [](const LineInterval& a, const LineInterval& b) { return a.start != b.start ? a.start < b.start : a.end < b.end; });
    std::vector<LineInterval> merged;
    for (const LineInterval& i : intervals) {
        // Sorting by start means only the last merged interval can touch the next. Adjacent ones
        // join too: [96, 114) and [114, 130) become [96, 130).
        if (!merged.empty() && i.start <= merged.back().end) merged.back().end = std::max(merged.back().end, i.end);
        else merged.push_back(i);
    }
    return merged;
}

}  // namespace brivanta::long_clip
