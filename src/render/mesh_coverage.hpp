#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "render/output_projection.hpp"
#include "render/raster.hpp"
#include "render/vector_mesh.hpp"

namespace brivanta::render {

using core::RectF;
using vector::LineSegment;

// Outline segments bucketed in a grid of 64-pixel cells: each segment is registered in the 3 × 3
// block of cells around points sampled along it at most 64 pixels apart, so a point's own cell
// lists every segment passing within half a pixel of it.
struct EdgeIndex {
    std::vector<LineSegment> segments;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;

    static EdgeIndex build(std::vector<LineSegment> segments);

    // Coverage of the outline at a point: a one-pixel linear ramp centred on the nearest segment
    // within half a pixel, 1 deep inside and 0 far outside.
    float coverage(float x, float y, bool inside) const;
};

// Sorted x positions where the segments cross the horizontal line at `y` (half-open in y, so
// horizontal segments never cross).
void row_crossings(std::span<const LineSegment> segments, float y, std::vector<float>& out);

// The number of crossings at or left of the centre of `column`.
std::size_t count_crossings_before(std::span<const float> crossings, std::int64_t column);

// A mesh's boundary in output pixels: all edges for the inside parity, and an index of the parts
// within one pixel of the target rectangle for the distance ramp.
struct ProjectedOutline {
    std::vector<LineSegment> edges;
    // The edges within reach of each run of 16 target rows from `first_row`, so a row looks at the
    // edges near it rather than at all of them: whole (for the crossings), and cut to the target
    // widened by a pixel (for the ramp, whose distances stay exact on very long edges).
    std::uint32_t first_row = 0;
    std::vector<std::vector<LineSegment>> bands;
    std::vector<std::vector<LineSegment>> near_bands;

    // The edges that can cross row `row`: its band's, or all of them off the bands.
    std::span<const LineSegment> row_edges(std::uint32_t row) const;
    // The cut edges that can shade row `row` (none off the target).
    std::span<const LineSegment> row_near_edges(std::uint32_t row) const;
};

core::Result<ProjectedOutline> index_projected_edges(std::span<const LineSegment> edges,
                                                     const OutputProjection& projection,
                                                     const PixelRect& target);

// Projects the boundary edges of the mesh's merged outline.
core::Result<ProjectedOutline> project_mesh_outline(const VectorMesh& mesh,
                                                    const OutputProjection& projection,
                                                    const PixelRect& target);

// A mesh's outline projected and indexed over the output box its vertices reach (widened by one
// output pixel for the ramp).
struct PreparedMesh {
    ProjectedOutline outline;
    PixelRect box;
};
// None when the mesh draws nothing in the output; refused when a vertex is not finite.
core::Result<std::optional<PreparedMesh>> prepare_projected_mesh(const VectorMesh& mesh,
                                                                 const OutputProjection& projection);
// Fills the outline's coverage over `box` (output pixels) in `colour` (0xRRGGBB) at `opacity` (0 … 1).
void paint_projected_mesh_colour(const ProjectedOutline& outline, const PixelRect& box, BgraImage& target,
                                 std::uint32_t colour, float opacity);

// What a painter works out for one row, kept between rows to reuse the memory: where the outline
// crosses the row, and the column ranges that lie near enough to an edge for the ramp, each with
// the edges that reach it (elsewhere a pixel is wholly in or out, and its coverage needs no
// distance).
struct EdgeReach {
    float low = 0;
    float high = 0;
    LineSegment edge;
};
struct NearRange {
    float low = 0;
    float high = 0;
    std::uint32_t first = 0;  // its edges: near_edges[first, end)
    std::uint32_t end = 0;
};
struct RowScratch {
    std::vector<float> crossings;
    std::vector<EdgeReach> reaches;
    std::vector<NearRange> near;
    std::vector<LineSegment> near_edges;
};

// The span painters: each paints columns [c0, c1) of output row `row` of `target`.
struct Span {
    const ProjectedOutline& outline;
    std::uint32_t row;
    std::uint32_t c0;
    std::uint32_t c1;
    RowScratch& scratch;
};

// Vector layers: the colour (B, G, R) at coverage × opacity.
void coverage_span_colour(const Span& span, BgraImage& target, const std::uint8_t (&bgr)[3], float opacity);

// Multiply highlighter tiles: the tile's pixels where the document point lies in both the core
// and the image rectangle.
void coverage_span_image_over(const Span& span, BgraImage& target, const OutputProjection& projection,
                              const BgraImage& tile, const PixelRect& core, const PixelRect& image_rect,
                              float opacity);

// Pixel erasers: brings the scene source back, replacing the target at full coverage.
void coverage_span_image_replace(const Span& span, BgraImage& target, const OutputProjection& projection,
                                 const TileSet& source, float style_opacity);

// Spotlight dimming outside the mesh, inside the document rectangle.
void coverage_span_dim_outside(const Span& span, BgraImage& target, const OutputProjection& projection,
                               const RectF& rect, float opacity);

// Spotlight ring inside the document rectangle.
void coverage_span_colour_in_rect(const Span& span, BgraImage& target, const OutputProjection& projection,
                                  const RectF& rect, const std::uint8_t (&bgr)[3]);

}  // namespace brivanta::render
