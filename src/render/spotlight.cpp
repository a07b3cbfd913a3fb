/*
 * Dims a canvas outside a set of rounded, turned rectangles and draws a ring round their union.
 * Building turns each hole into a polygon, merges the polygons into a mesh, and derives the ring
 * and the hole edge index from that uncut union, while the dimming mesh uses polygons cut to the
 * canvas. Painting then walks pixel rows over the edge indexes, using a row's crossings to tell
 * inside from outside; it does not read the meshes. Painting expects a layer from
 * render_spotlight_holes, because the style is checked and clamped there.
 */
#include "render/spotlight.hpp"

#include <algorithm>
#include <cmath>

#include "render/mesh_variants.hpp"

namespace brivanta::render {

namespace {

core::Error spotlight_error(const char* zh) { return render_error(core::ErrorKind::internal, zh); }

// The hole's rounded rectangle as a polygon, turned about its centre, in positive orientation.
core::Result<std::vector<PointF>> hole_polygon(const SpotlightHole& hole) {
    const auto path = vector::rounded_rect_vector_path(hole.bounds, hole.radius);
    const float cx = hole.bounds.x + hole.bounds.width / 2.0f;
    const float cy = hole.bounds.y + hole.bounds.height / 2.0f;
    const float radians = hole.rotation_degrees * 0.017453292f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    std::vector<PointF> polygon;
    for (const auto& piece : vector::flatten_vector_path(path)) {
        const float dx = piece.x0 - cx, dy = piece.y0 - cy;
        const PointF p{dx * cosine - dy * sine + cx, dy * cosine + dx * sine + cy};
        // NaN or infinite coordinates stop here, before the orientation test and the mesh
        // building.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return spotlight_error("聚光灯坐标不是有限数值");
        polygon.push_back(p);
    }
    // Twice the signed area by the shoelace formula: (0,0), (1,0), (1,1) gives 1, so its order
    // stays; the opposite order gives -1 and is reversed.
    float twice_area = 0.0f;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const PointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        twice_area += a.x * b.y - a.y * b.x;
    }
    if (twice_area * 0.5f < 0.0f && polygon.size() > 1) std::reverse(polygon.begin(), polygon.end());
    return polygon;
}

// Walks one half-plane of the clip; `inside` and `cross` see a point and the boundary value.
template <class Inside, class Cross>
std::vector<PointF> clip_half_plane(const std::vector<PointF>& in, Inside inside, Cross cross) {
    std::vector<PointF> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 4);
    // Starting from the last point makes the closing edge the first one tested.
    PointF previous = in.back();
    for (const PointF& current : in) {
        const bool current_in = inside(current), previous_in = inside(previous);
        if (current_in != previous_in) out.push_back(cross(previous, current));
        if (current_in) out.push_back(current);
        previous = current;
    }
    return out;
}

// Called just for an edge with its ends on different sides of x, so the divisor is not zero. From
// (-2,0) to (4,6) at x 0, y is 0 + 6 × 2 / 6 = 2.
PointF at_x(PointF a, PointF b, float x) { return {x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; }
PointF at_y(PointF a, PointF b, float y) { return {a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; }

}  // namespace

std::vector<PointF> clip_polygon_to_rect(std::span<const PointF> polygon, const PixelRect& rect) {
    const float left = static_cast<float>(rect.x), top = static_cast<float>(rect.y);
    const float right = left + static_cast<float>(rect.width), bottom = top + static_cast<float>(rect.height);
    std::vector<PointF> points(polygon.begin(), polygon.end());
    // Each pass clips the result of the one before; once no point is left, the later passes return
    // empty.
    points = clip_half_plane(points, [&](PointF p) { return p.x >= left; }, [&](PointF a, PointF b) { return at_x(a, b, left); });
    points = clip_half_plane(points, [&](PointF p) { return p.x <= right; }, [&](PointF a, PointF b) { return at_x(a, b, right); });
    points = clip_half_plane(points, [&](PointF p) { return p.y >= top; }, [&](PointF a, PointF b) { return at_y(a, b, top); });
    points = clip_half_plane(points, [&](PointF p) { return p.y <= bottom; }, [&](PointF a, PointF b) { return at_y(a, b, bottom); });
    return points;
}

SpotlightEdgeIndex build_spotlight_edge_index(const VectorMesh& mesh) {
    std::vector<vector::LineSegment> segments;
    segments.reserve(mesh.boundary_edges.size());
    for (const auto& [from, to] : mesh.boundary_edges) {
        const PointF a = mesh.vertices[from], b = mesh.vertices[to];
        segments.push_back({a.x, a.y, b.x, b.y});
    }
    return SpotlightEdgeIndex::build(std::move(segments));
}

core::Result<SpotlightLayer> render_spotlight_holes(std::span<const SpotlightHole> holes, SpotlightStyle style,
                                                    const PixelRect& canvas) {
    // Must precede the clamps: std::clamp passes NaN through and would turn infinity into a plain
    // limit.
    if (!std::isfinite(style.width) || !std::isfinite(style.opacity))
        return spotlight_error("聚光灯样式不是有限数值");
    style.width = std::clamp(style.width, 0.0f, 512.0f);
    style.opacity = std::clamp(style.opacity, 0.0f, 1.0f);

    std::vector<std::vector<PointF>> polygons;
    for (const SpotlightHole& hole : holes) {
        // Only a measurably empty hole is skipped; a NaN size reaches the coordinate check.
        if (hole.bounds.width <= 0.0f || hole.bounds.height <= 0.0f) continue;
        BRIVANTA_TRY(auto polygon, hole_polygon(hole));
        polygons.push_back(std::move(polygon));
    }
    // The union is built from the uncut polygons, so where a hole runs past the canvas the ring
    // follows the hole's own edge and not the canvas border.
    BRIVANTA_TRY(const VectorMesh union_mesh, build_polygon_fill_path(polygons));
    BRIVANTA_TRY(const auto union_loops, mesh_boundary_contours(union_mesh));

    SpotlightLayer layer;
    // With width 0 the ring mesh stays empty, and its index is built from no edges.
    if (style.width > 0.0f) {
        vector::VectorPath rings;
        for (const auto& loop : union_loops) {
            const auto ring = vector::polyline_vector_path(loop, false, true);
            rings.segments.insert(rings.segments.end(), ring.segments.begin(), ring.segments.end());
        }
        BRIVANTA_TRY(layer.ring_mesh, tessellate_vector_path(rings, {style.width, false}, false, true));
    }

    std::vector<std::vector<PointF>> clipped;
    for (const auto& polygon : polygons) {
        auto cut = clip_polygon_to_rect(polygon, canvas);
        // Fewer than three points enclose no area, as when a hole lies wholly outside the canvas.
        if (cut.size() > 2) clipped.push_back(std::move(cut));
    }
    BRIVANTA_TRY(const VectorMesh clipped_mesh, build_polygon_fill_path(clipped));
    BRIVANTA_TRY(auto hole_loops, mesh_boundary_contours(clipped_mesh));
    const float x = static_cast<float>(canvas.x), y = static_cast<float>(canvas.y);
    const float w = static_cast<float>(canvas.width), h = static_cast<float>(canvas.height);
    std::vector<std::vector<PointF>> dim{{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
    for (auto& loop : hole_loops) {
        // The contours of the cut holes are reversed and added beside the canvas rectangle, so
        // that the filled area is the canvas minus the holes.
        std::reverse(loop.begin(), loop.end());
        dim.push_back(std::move(loop));
    }
    BRIVANTA_TRY(layer.dim_mesh, build_polygon_fill_path(dim));
    layer.hole_index = build_spotlight_edge_index(union_mesh);
    layer.ring_index = build_spotlight_edge_index(layer.ring_mesh);
    layer.style = style;
    layer.canvas = canvas;
    return layer;
}

void paint_spotlight_layer(const SpotlightLayer& layer, BgraImage& target, const PixelRect& target_rect) {
    const auto region = core::intersect(layer.canvas, target_rect);
    if (!region) return;
    const auto b = static_cast<std::uint8_t>(layer.style.color & 0xFF);
    const auto g = static_cast<std::uint8_t>((layer.style.color >> 8) & 0xFF);
    const auto r = static_cast<std::uint8_t>((layer.style.color >> 16) & 0xFF);
    std::vector<float> hole_crossings, ring_crossings;
    for (std::uint32_t row = region->y; row < region->y + region->height; ++row) {
        const float py = static_cast<float>(row) + 0.5f;
        row_crossings(layer.hole_index.segments, py, hole_crossings);
        row_crossings(layer.ring_index.segments, py, ring_crossings);
        // k and j count the crossings at or left of the pixel centre and only grow along a row,
        // which needs crossings in ascending order. With crossings at 10 and 20, a centre at 15.5
        // has passed one (odd, inside) and 20.5 has passed two (even, outside).
        std::size_t k = 0, j = 0;
        std::uint8_t* line = target.pixels.data() +
                             (static_cast<std::size_t>(row - target_rect.y) * target_rect.width) * 4;
        for (std::uint32_t column = region->x; column < region->x + region->width; ++column) {
            const float px = static_cast<float>(column) + 0.5f;
            while (k < hole_crossings.size() && hole_crossings[k] <= px) ++k;
            while (j < ring_crossings.size() && ring_crossings[j] <= px) ++j;
            std::uint8_t* pixel = line + static_cast<std::size_t>(column - target_rect.x) * 4;
            const float hole = layer.hole_index.coverage(px, py, k % 2 == 1);
            // Black with strength (1 - hole) × opacity: hole 0.25 and opacity 0.6 give 0.45.
            blend_bgra_pixel(pixel, 0, 0, 0, (1.0f - hole) * layer.style.opacity);
            const float ring = layer.ring_index.coverage(px, py, j % 2 == 1);
            // Comes after the dimming, which would otherwise darken the ring; opacity does not
            // scale the ring.
            blend_bgra_pixel(pixel, b, g, r, ring);
        }
    }
}

}  // namespace brivanta::render
