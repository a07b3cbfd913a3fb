#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "render/mesh_coverage.hpp"
#include "render/vector_mesh.hpp"

namespace brivanta::render {

using core::PointF;
using core::RectF;

using SpotlightEdgeIndex = EdgeIndex;

// The style values the layer reads, taken from the last spotlight object.
struct SpotlightStyle {
    std::uint32_t color = 0;  // 0x00RRGGBB, the outline ring
    float width = 0.0f;       // ring width, clamped to [0, 512]
    float opacity = 0.0f;     // dimming, clamped to [0, 1]
};

// One spotlight object's hole: its unrotated bounds, its own corner radius and its rotation.
struct SpotlightHole {
    RectF bounds;
    float radius = 0.0f;
    float rotation_degrees = 0.0f;
};

// The whole canvas dimmed except inside the holes, with an optional ring round their union.
struct SpotlightLayer {
    VectorMesh dim_mesh;
    VectorMesh ring_mesh;
    SpotlightEdgeIndex hole_index;
    SpotlightEdgeIndex ring_index;
    SpotlightStyle style;
    PixelRect canvas;
};

// Builds the layer from the holes of every spotlight object (in document order) and the style of
// the last one; refuses a style that is not finite.
core::Result<SpotlightLayer> render_spotlight_holes(std::span<const SpotlightHole> holes, SpotlightStyle style,
                                                    const PixelRect& canvas);

// Paints the layer into `target`, which shows canvas rectangle `target_rect`.
void paint_spotlight_layer(const SpotlightLayer& layer, BgraImage& target, const PixelRect& target_rect);

SpotlightEdgeIndex build_spotlight_edge_index(const VectorMesh& mesh);

// Sutherland–Hodgman against the rectangle (its boundary counts as inside).
std::vector<PointF> clip_polygon_to_rect(std::span<const PointF> polygon, const PixelRect& rect);

}  // namespace brivanta::render
