#pragma once

#include <cstdint>
#include <vector>

#include "ocr/table/lines.hpp"

namespace brivanta::ocr {

// Where an edge may move to meet a ruling line: positions low..high, bounds included.
struct SnapWindow {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    friend bool operator==(const SnapWindow&, const SnapWindow&) = default;
};

// Moves each edge to the nearest line inside its window that covers at least half of the span;
// the edges stay as they were when the counts differ or the result would not strictly increase.
void snap_edges_to_lines(std::vector<std::uint32_t>& edges, const std::vector<SnapWindow>& windows,
                         const std::vector<RulingLine>& lines, std::uint32_t span_low,
                         std::uint32_t span_high);

// A window around every edge of a tenth of the distance to its nearest neighbour (at least 2
// pixels); `fallback_distance` stands in for the neighbour of a lone edge.
std::vector<SnapWindow> edge_snap_windows(const std::vector<std::uint32_t>& edges,
                                          std::uint32_t fallback_distance);

} // namespace brivanta::ocr
