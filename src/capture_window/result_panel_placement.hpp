#pragma once

#include <span>

namespace brivanta::capture_window {

// Sorts positions by their distance to `reference`, nearest first; the OCR result panel tries its
// candidate places in this order. Stable; distances and then positions compare in IEEE total
// order, so a NaN distance sorts last and −0.0 comes before +0.0.
void sort_by_distance_to(std::span<double> positions, double reference);

}  // namespace brivanta::capture_window
