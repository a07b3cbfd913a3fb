/*
 * Pulls grid edges onto nearby ruling lines. One function derives a search window for each edge
 * from the distance to its neighbours; the other picks the closest line of sufficient length in
 * each window and adopts the new edges as a set or not at all. Windows and edges are matched by
 * index.
 */
#include "ocr/table/snapping.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace brivanta::ocr {

void snap_edges_to_lines(std::vector<std::uint32_t>& edges, const std::vector<SnapWindow>& windows,
                         const std::vector<RulingLine>& lines, std::uint32_t span_low,
                         std::uint32_t span_high) {
    if (edges.size() != windows.size() || span_low >= span_high) return;
    const std::int64_t needed = (span_high - span_low) / 2;
    std::vector<std::uint32_t> snapped = edges;
    for (std::size_t k = 0; k < snapped.size(); ++k) {
        const SnapWindow window = windows[k];
        std::optional<std::uint32_t> best;
        std::int64_t best_distance = 0;
        for (const auto& line : lines) {
            if (line.position < window.low || line.position > window.high) continue;
            // Signed, since a line that ends before the span begins gives a negative overlap.
            const std::int64_t overlap = std::int64_t{std::min(span_high, line.end)} -
                                         std::int64_t{std::max(span_low, line.start)};
            if (std::max<std::int64_t>(overlap, 0) < needed) continue;
            const std::int64_t distance =
                std::abs(std::int64_t{line.position} - std::int64_t{snapped[k]});
            if (!best || distance < best_distance) {
                best = line.position;
                best_distance = distance;
            }
        }
        if (best) snapped[k] = *best;
    }
    // One collision cancels all moves: edges 100 and 104 with a line at 102 in both windows would
    // both land on 102, so the list keeps its old values.
    if (std::adjacent_find(snapped.begin(), snapped.end(), std::greater_equal<>()) == snapped.end())
        edges = std::move(snapped);
}

std::vector<SnapWindow> edge_snap_windows(const std::vector<std::uint32_t>& edges,
                                          std::uint32_t fallback_distance) {
    std::vector<SnapWindow> windows;
    windows.reserve(edges.size());
    const auto distance = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; };
    for (std::size_t k = 0; k < edges.size(); ++k) {
        std::uint32_t d = fallback_distance;
        if (k > 0) d = distance(edges[k], edges[k - 1]);
        if (k + 1 < edges.size() && (k == 0 || distance(edges[k + 1], edges[k]) < d))
            d = distance(edges[k + 1], edges[k]);
        // Edges 100, 150 and 250 have nearest gaps of 50, 50 and 100, hence reaches of 5, 5 and
        // 10; a gap of 9 gives 0, which is raised to 2.
        std::uint32_t reach = d / 10;
        if (reach < 3) reach = 2;
        const std::uint32_t e = edges[k];
        // Both ends are clamped so that the unsigned arithmetic cannot wrap.
        windows.push_back(
            {e > reach ? e - reach : 0, e > std::numeric_limits<std::uint32_t>::max() - reach
                                            ? std::numeric_limits<std::uint32_t>::max()
                                            : e + reach});
    }
    return windows;
}

} // namespace brivanta::ocr
