#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"

namespace brivanta::vector {

using core::PointF;

// Vertices and index triples into them. Several tessellations may append to one triangulation.
struct Triangulation {
    std::vector<PointF> vertices;
    std::vector<std::uint32_t> indices;

    // Room for a typical annotation without regrowth.
    static Triangulation with_default_capacity() {
        Triangulation t;
        t.vertices.reserve(512);
        t.indices.reserve(1024);
        return t;
    }
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

// Appends the triangles of the area the closed contours enclose under `rule`; contours of fewer
// than three points are skipped, self-intersections and overlaps are resolved. Within one call,
// vertices at the same position share one index, so triangles that meet share their edges.
// `tolerance` (pixels) lets the tessellator merge features closer than it.
core::Result<void> fill_tessellate(std::span<const std::vector<PointF>> contours, FillRule rule,
                                   double tolerance, Triangulation& out);

}  // namespace brivanta::vector
