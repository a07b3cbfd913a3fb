#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "vector/tessellator.hpp"
#include "vector/vector_path.hpp"

namespace brivanta::render {

using core::PointF;
using vector::LineSegment;
using vector::VectorPath;

// The style values a mesh depends on (`width` and `dashed` of the annotation style).
struct StrokeStyle {
    float width = 1.0f;
    bool dashed = false;
    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};

class LazyOutlineMesh;

// A triangle list covering what an annotation paints, in document pixels, with what both
// painters need for anti-aliasing: the boundary edges of the covered area (edges of exactly one
// triangle, directed as in it, sorted by (from, to)) and per-vertex offsets pointing into the
// shape ((0, 0) off the boundary). Every triangle has the same orientation.
struct VectorMesh {
    std::vector<PointF> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> boundary_edges;
    std::vector<PointF> aa_offsets;
    // The merged outline of a plain stroke mesh, computed on first request.
    std::shared_ptr<LazyOutlineMesh> outline;

    bool empty() const { return indices.empty(); }
};

// Strokes the path (round caps and joins, dots for zero-length lines, dashes when the style
// asks), fills its fill polygons, optionally merges overlaps, and finishes the mesh. `arrow`
// limits dashing to the shaft (segment 0).
core::Result<VectorMesh> tessellate_vector_path(const VectorPath& path, const StrokeStyle& style,
                                                bool arrow, bool merge);

// Fills the polygons of three or more points as one non-zero area.
core::Result<VectorMesh> build_polygon_fill_path(std::span<const std::vector<PointF>> polygons);

// Dashes of 3w + 2 with gaps of 2w + 2, the phase running on across pieces.
std::vector<std::vector<PointF>> dash_polyline(std::span<const LineSegment> pieces, float width);

// Orients every triangle, finds the boundary edges and computes the anti-aliasing offsets.
VectorMesh finish_vector_mesh(vector::Triangulation triangulation);

}  // namespace brivanta::render
