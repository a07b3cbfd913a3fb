#pragma once

#include <cstddef>
#include <span>
#include <utility>

#include "vector/vector_path.hpp"

namespace brivanta::vector {

using core::PointF;

// The smooth path of a freehand stroke: sharp corners keep their vertices, jitter is denoised
// (no sample moves more than 0.75 px from where it was drawn) and runs are fitted with lines and
// cubics that bow at most a fraction of a pixel from their chords. Non-finite and duplicate
// samples are dropped; no samples give an empty path, one sample a dot.
VectorPath smooth_pen_stroke(std::span<const PointF> points);

// The point of the polyline `points` at arc length `t`, given its arc-length table.
PointF point_at_arc_length(std::span<const PointF> points, std::span<const float> arc_lengths,
                           float t);

// The sample of span (h, g), scanned from `first_index` up to g − 1, whose deviation from the
// chord of the smoothed stroke is largest; ties go to the later sample. `best` is the starting
// (index, metric).
std::pair<std::size_t, float> max_chord_deviation(std::span<const PointF> smoothed,
                                                  std::span<const PointF> raw, std::size_t h,
                                                  std::size_t g, std::size_t first_index,
                                                  std::pair<std::size_t, float> best);

}  // namespace brivanta::vector
