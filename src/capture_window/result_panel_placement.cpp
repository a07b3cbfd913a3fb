/*
 * Sorts the span in place with a two-key comparison: distance first, then the value itself.
 */
#include "capture_window/result_panel_placement.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace brivanta::capture_window {


void sort_by_distance_to(std::span<double> positions, double reference) {
    std::ranges::stable_sort(positions, [reference](double a, double b) {
        const auto by_distance =
            std::strong_order(std::fabs(a - reference), std::fabs(b - reference));
        if (by_distance != 0) return by_distance < 0;
        // With reference 10, the positions 13 and 7 tie at distance 3, and 7 goes first.
        return std::strong_order(a, b) < 0;
    });
}

}  // namespace brivanta::capture_window
