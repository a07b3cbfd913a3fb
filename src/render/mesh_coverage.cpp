/*
 * Computes the anti-aliased coverage of an outline in output pixels and paints with it row by row.
 * Edges are projected to output space and filed into bands of rows. In each row the crossings
 * passed so far decide inside or outside by the even-odd rule, and the distance to nearby edges
 * softens that into a ramp. The coverage_span functions share this walk and differ in what they
 * blend. An outline must be indexed for its target before spans are painted, and the scratch is
 * rewritten for each row. EdgeIndex gives the same ramp for single points from a grid of cells.
 */
#include "render/mesh_coverage.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/mesh_variants.hpp"

namespace brivanta::render {

namespace {

constexpr float kCellSize = 64.0f;
constexpr std::size_t kBandRows = 16;

// Floor keeps negative values in their own cells: -1 falls in cell -1, where truncation would give
// 0. NaN and out-of-range values are caught first because casting them to an integer is undefined;
// 2147483647.0f is 2^31 once rounded to float, hence the inclusive test.
std::int32_t cell_of(float value) {
    const float cell = std::floor(value / kCellSize);
    if (std::isnan(cell)) return 0;
    if (cell >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (cell <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(cell);
}

// Takes 64-bit cells because the neighbour of a saturated cell lies one past the 32-bit range. The
// cast to 32 unsigned bits keeps a negative cy from spreading its sign over the half that holds
// cx.
std::uint64_t cell_key(std::int64_t cx, std::int64_t cy) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
           static_cast<std::uint32_t>(cy);
}

float distance_to_segment(float px, float py, const LineSegment& s) {
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float d2 = dx * dx + dy * dy;
    // Clamping t makes points beyond an end measure to that end: for (0, 0) to (10, 0) and the
    // point (13, 4), t is 1.3, held at 1, and the distance is 5. A zero-length segment takes t = 0
    // and acts as a point.
    const float t = d2 > 0.0f ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / d2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
}

// Cuts the edge to the box [x0, x1] × [y0, y1] (Liang–Barsky, double precision).
std::optional<LineSegment> clip_edge(const LineSegment& e, double x0, double y0, double x1, double y1) {
    const double dx = static_cast<double>(e.x1) - e.x0, dy = static_cast<double>(e.y1) - e.y0;
    // Each side of the box limits t: a negative p means the edge is entering, a positive p
    // leaving, and with zero p it runs parallel and only the sign of q matters. From (-10, 5) to
    // (30, 5) in the box 0..20 × 0..10, t0 becomes 10/40 and t1 30/40, which leaves x from 0 to
    // 20.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {e.x0 - x0, x1 - e.x0, e.y0 - y0, y1 - e.y0};
    double t0 = 0.0, t1 = 1.0;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return std::nullopt;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) t0 = std::max(t0, r);
        else t1 = std::min(t1, r);
        if (t0 > t1) return std::nullopt;
    }
    return LineSegment{static_cast<float>(e.x0 + t0 * dx), static_cast<float>(e.y0 + t0 * dy),
                       static_cast<float>(e.x0 + t1 * dx), static_cast<float>(e.y0 + t1 * dy)};
}

// The document point at the centre of output pixel (column, row).
core::PointF to_document(const OutputProjection& p, std::uint32_t column, std::uint32_t row) {
    // The inverse of the projection in index_projected_edges, so the two must change together. The
    // scales must not be zero.
    return {static_cast<float>(p.source.x) + (static_cast<float>(column) + 0.5f + p.offset_x) / p.scale_x,
            static_cast<float>(p.source.y) + (static_cast<float>(row) + 0.5f + p.offset_y) / p.scale_y};
}

// Left and top are inside, right and bottom are not, so a point on the side shared by two
// adjoining rectangles belongs to just one of them.
bool in_rect(const RectF& r, core::PointF p) {
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

std::uint8_t* pixel_at(BgraImage& image, std::uint32_t column, std::uint32_t row) {
    return image.pixels.data() + (static_cast<std::size_t>(row) * image.width + column) * 4;
}

// The x ranges of row `y` whose pixel centres may lie within half a pixel of an edge (with a
// quarter pixel to spare for rounding), sorted and merged, each with the edges that reach it: a
// point within half a pixel of a segment has a point of the segment in the square of half a pixel
// around it, so it lies within the x extent (widened by half a pixel) of the part of the segment
// inside the row's band.
void near_ranges(std::span<const LineSegment> segments, float y, RowScratch& scratch) {
    constexpr float kReach = 0.75f;
    auto& reaches = scratch.reaches;
    reaches.clear();
    const float low = y - kReach, high = y + kReach;
    for (const LineSegment& s : segments) {
        if (std::max(s.y0, s.y1) < low || std::min(s.y0, s.y1) > high) continue;
        float x0 = s.x0, x1 = s.x1;
        // Narrows a sloping edge to its part inside the row's band: from (0, 0) to (100, 100) at y
        // = 50.5, x runs from 49.75 to 51.25 and is widened to 49..52. A horizontal edge keeps its
        // whole extent, as the slope would divide by zero.
        if (s.y1 != s.y0) {
            const float t0 = std::clamp((low - s.y0) / (s.y1 - s.y0), 0.0f, 1.0f);
            const float t1 = std::clamp((high - s.y0) / (s.y1 - s.y0), 0.0f, 1.0f);
            x0 = s.x0 + (s.x1 - s.x0) * t0;
            x1 = s.x0 + (s.x1 - s.x0) * t1;
        }
        reaches.push_back({std::min(x0, x1) - kReach, std::max(x0, x1) + kReach, s});
    }
    // Sorting by low end means a new reach can overlap only the last merged range. The edges of
    // one range therefore sit side by side in near_edges, where first and end mark them off.
    std::sort(reaches.begin(), reaches.end(), [](const EdgeReach& a, const EdgeReach& b) { return a.low < b.low; });
    scratch.near.clear();
    scratch.near_edges.clear();
    for (const EdgeReach& reach : reaches) {
        if (scratch.near.empty() || reach.low > scratch.near.back().high) {
            const auto first = static_cast<std::uint32_t>(scratch.near_edges.size());
            scratch.near.push_back({reach.low, reach.high, first, first});
        }
        NearRange& range = scratch.near.back();
        range.high = std::max(range.high, reach.high);
        scratch.near_edges.push_back(reach.edge);
        range.end = static_cast<std::uint32_t>(scratch.near_edges.size());
    }
}

// The one-pixel ramp at (x, y) from the edges of its near range.
float ramp_coverage(std::span<const LineSegment> edges, float x, float y, bool inside) {
    // Starts at the ramp's limit, so with no edge closer than half a pixel the result is exactly 0
    // or 1. An edge 0.3 away gives 0.8 inside and 0.2 outside, and a point on the edge gets 0.5
    // either way.
    float d = 0.5f;
    for (const LineSegment& s : edges) {
        if (x < std::min(s.x0, s.x1) - 0.5f || x > std::max(s.x0, s.x1) + 0.5f) continue;
        d = std::min(d, distance_to_segment(x, y, s));
    }
    return std::clamp(0.5f + (inside ? d : -d), 0.0f, 1.0f);
}

// Calls `paint(column, coverage)` for every column of the span.
template <class Paint>
void for_each_coverage(const Span& span, Paint&& paint) {
    const float y = static_cast<float>(span.row) + 0.5f;
    RowScratch& scratch = span.scratch;
    const auto& crossings = scratch.crossings;
    const auto& near = scratch.near;
    // Both lists are rebuilt for this row and come out sorted, so the two cursors below only ever
    // move forward. The first cursor starts past the crossings left of c0, which lets a span begin
    // in the middle of a shape.
    row_crossings(span.outline.row_edges(span.row), y, scratch.crossings);
    near_ranges(span.outline.row_near_edges(span.row), y, scratch);
    const std::span<const LineSegment> near_edges(scratch.near_edges);
    std::size_t i = count_crossings_before(crossings, span.c0);
    std::size_t k = 0;
    for (std::uint32_t c = span.c0; c < span.c1; ++c) {
        const float x = static_cast<float>(c) + 0.5f;
        while (i < crossings.size() && crossings[i] <= x) ++i;
        while (k < near.size() && near[k].high < x) ++k;
        const bool inside = i % 2 == 1;
        if (k < near.size() && near[k].low <= x) {
            paint(c, ramp_coverage(near_edges.subspan(near[k].first, near[k].end - near[k].first), x, y, inside));
        } else {
            paint(c, inside ? 1.0f : 0.0f);
        }
    }
}

}  // namespace

EdgeIndex EdgeIndex::build(std::vector<LineSegment> segments) {
    EdgeIndex index;
    index.segments = std::move(segments);
    for (std::size_t k = 0; k < index.segments.size(); ++k) {
        const LineSegment& s = index.segments[k];
        const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const float longest = std::max(std::abs(dx), std::abs(dy)) / kCellSize;
        // Samples lie at most 64 pixels apart on each axis, so a point of the edge is within 32 of
        // one, and a query half a pixel further off still falls in the cells stamped around that
        // sample. A length of 150 gives 3 steps. A non-finite length cannot be cast to an integer
        // and takes 1.
        const std::uint64_t steps = std::isfinite(longest) ? std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(longest))) : 1;
        const auto id = static_cast<std::uint32_t>(k);
        for (std::uint64_t step = 0; step <= steps; ++step) {
            const float t = static_cast<float>(step) / static_cast<float>(steps);
            const std::int64_t cx = cell_of(s.x0 + dx * t), cy = cell_of(s.y0 + dy * t);
            for (std::int64_t b = -1; b <= 1; ++b)
                for (std::int64_t a = -1; a <= 1; ++a) {
                    auto& list = index.cells[cell_key(cx + a, cy + b)];
                    // Edges are added in rising id order, so an earlier entry of the same id can
                    // only be at the back.
                    if (list.empty() || list.back() != id) list.push_back(id);
                }
        }
    }
    return index;
}

// The caller supplies `inside`, since a cell lists only nearby edges and cannot tell the parity.
// It also lists edges far outside the ramp's reach, so the box test drops those before the
// costlier distance.
float EdgeIndex::coverage(float x, float y, bool inside) const {
    float d = 0.5f;
    const auto found = cells.find(cell_key(cell_of(x), cell_of(y)));
    if (found != cells.end()) {
        for (const std::uint32_t k : found->second) {
            const LineSegment& s = segments[k];
            if (x < std::min(s.x0, s.x1) - 0.5f || x > std::max(s.x0, s.x1) + 0.5f ||
                y < std::min(s.y0, s.y1) - 0.5f || y > std::max(s.y0, s.y1) + 0.5f)
                continue;
            d = std::min(d, distance_to_segment(x, y, s));
        }
    }
    return std::clamp(0.5f + (inside ? d : -d), 0.0f, 1.0f);
}

void row_crossings(std::span<const LineSegment> segments, float y, std::vector<float>& out) {
    out.clear();
    const double yd = y;
    for (const LineSegment& s : segments) {
        // Takes an edge only when its ends lie on different sides of y, an end exactly on y
        // counting with the smaller values. Edges from 2 to 5.5 and from 5.5 to 9 thus give one
        // crossing at y = 5.5, not two, which keeps the parity right. Horizontal edges never pass,
        // so the divisor below is not zero.
        if ((y < s.y1) == (y < s.y0)) continue;
        out.push_back(static_cast<float>(s.x0 + (static_cast<double>(s.x1) - s.x0) *
                                                    ((yd - s.y0) / (static_cast<double>(s.y1) - s.y0))));
    }
    std::sort(out.begin(), out.end());
}

std::size_t count_crossings_before(std::span<const float> crossings, std::int64_t column) {
    // A crossing exactly at the centre counts as passed, matching the `<=` in the row walk:
    // crossings at 2.5 and 7.1 give 1 for column 2.
    const float centre = static_cast<float>(column) + 0.5f;
    return static_cast<std::size_t>(std::upper_bound(crossings.begin(), crossings.end(), centre) - crossings.begin());
}

namespace {

// The rows' bands of edges over `target`, 16 rows each.
void fill_row_bands(std::span<const LineSegment> edges, const PixelRect& target,
                    std::vector<std::vector<LineSegment>>& bands) {
    bands.assign((std::size_t{target.height} + kBandRows - 1) / kBandRows, {});
    const double last_row = static_cast<double>(target.y) + target.height - 1;
    for (const LineSegment& e : edges) {
        // The extra row on each side covers the ramp's reach, and clamping to the target comes
        // before the unsigned casts. With target.y = 100, an edge from y = 130.2 to 140 takes rows
        // 129 to 141, so bands 29/16 = 1 to 41/16 = 2.
        const double top = std::max(std::floor(std::min(e.y0, e.y1)) - 1.0, static_cast<double>(target.y));
        const double bottom = std::min(std::ceil(std::max(e.y0, e.y1)) + 1.0, last_row);
        if (top > bottom) continue;
        const auto first = (static_cast<std::size_t>(top) - target.y) / kBandRows;
        const auto last = (static_cast<std::size_t>(bottom) - target.y) / kBandRows;
        for (std::size_t band = first; band <= last; ++band) bands[band].push_back(e);
    }
}

std::span<const LineSegment> band_of(const std::vector<std::vector<LineSegment>>& bands, std::uint32_t first_row,
                                     std::uint32_t row) {
    if (row < first_row) return {};
    const std::size_t band = (row - first_row) / kBandRows;
    return band < bands.size() ? std::span<const LineSegment>(bands[band]) : std::span<const LineSegment>();
}

}  // namespace

std::span<const LineSegment> ProjectedOutline::row_edges(std::uint32_t row) const {
    // Rows outside the bands get the full edge list, because one missing edge would flip the
    // parity. The crossings come out the same, only slower.
    if (row < first_row || (row - first_row) / kBandRows >= bands.size()) return edges;
    return band_of(bands, first_row, row);
}

std::span<const LineSegment> ProjectedOutline::row_near_edges(std::uint32_t row) const {
    return band_of(near_bands, first_row, row);
}

core::Result<ProjectedOutline> index_projected_edges(std::span<const LineSegment> edges,
                                                     const OutputProjection& projection,
                                                     const PixelRect& target) {
    ProjectedOutline outline;
    outline.edges.reserve(edges.size());
    const float sx = static_cast<float>(projection.source.x), sy = static_cast<float>(projection.source.y);
    const auto project_x = [&](float x) { return (x - sx) * projection.scale_x - projection.offset_x; };
    const auto project_y = [&](float y) { return (y - sy) * projection.scale_y - projection.offset_y; };
    std::vector<LineSegment> clipped;
    const double x0 = static_cast<double>(target.x) - 1.0, y0 = static_cast<double>(target.y) - 1.0;
    const double x1 = static_cast<double>(target.x) + target.width + 1.0;
    const double y1 = static_cast<double>(target.y) + target.height + 1.0;
    for (const LineSegment& e : edges) {
        const LineSegment p{project_x(e.x0), project_y(e.y0), project_x(e.x1), project_y(e.y1)};
        if (!std::isfinite(p.x0) || !std::isfinite(p.y0) || !std::isfinite(p.x1) || !std::isfinite(p.y1))
            return render_error(core::ErrorKind::internal, "投影轮廓坐标不是有限数值");
        // An edge left of the target still decides which pixels are inside, so it cannot be cut or
        // dropped here. The clip box for the ramp is a pixel wider than the target, so that edges
        // just outside it still soften the border pixels.
        outline.edges.push_back(p);
        if (const auto cut = clip_edge(p, x0, y0, x1, y1)) clipped.push_back(*cut);
    }
    // Every edge joins the bands of the rows whose centres lie within a pixel of it (the ramp
    // reaches three quarters of one): whole for the crossings, cut to the target for the ramp.
    outline.first_row = target.y;
    fill_row_bands(outline.edges, target, outline.bands);
    fill_row_bands(clipped, target, outline.near_bands);
    return outline;
}

core::Result<ProjectedOutline> project_mesh_outline(const VectorMesh& mesh,
                                                    const OutputProjection& projection,
                                                    const PixelRect& target) {
    BRIVANTA_TRY(const VectorMesh* outline, mesh_outline(mesh));
    std::vector<LineSegment> edges;
    edges.reserve(outline->boundary_edges.size());
    const std::size_t count = outline->vertices.size();
    for (const auto& [from, to] : outline->boundary_edges) {
        if (from >= count || to >= count)
            return render_error(core::ErrorKind::internal, "投影网格的边索引无效");
        const auto a = outline->vertices[from], b = outline->vertices[to];
        edges.push_back({a.x, a.y, b.x, b.y});
    }
    return index_projected_edges(edges, projection, target);
}

core::Result<std::optional<PreparedMesh>> prepare_projected_mesh(const VectorMesh& mesh,
                                                                 const OutputProjection& projection) {
    BRIVANTA_TRY(const VectorMesh* outline, mesh_outline(mesh));
    if (outline->empty()) return std::nullopt;
    for (const auto& v : outline->vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            return render_error(core::ErrorKind::internal, "导出网格坐标不是有限数值");
    // This box is also the target the outline is indexed for, so painting within it finds a band
    // for each row. An absent box is passed on as no mesh, not as an error.
    const auto box = project_rect_to_output(projection, core::points_bounds(outline->vertices), 1.0f);
    if (!box) return std::nullopt;
    BRIVANTA_TRY(ProjectedOutline projected, project_mesh_outline(*outline, projection, *box));
    return PreparedMesh{std::move(projected), *box};
}

void paint_projected_mesh_colour(const ProjectedOutline& outline, const PixelRect& box, BgraImage& target,
                                 std::uint32_t colour, float opacity) {
    // Reorders 0x00RRGGBB into the B, G, R order of the pixels: 0x3366CC becomes 204, 102, 51.
    const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                                 static_cast<std::uint8_t>((colour >> 16) & 0xFF)};
    RowScratch scratch;
    for (std::uint32_t row = box.y; row < box.y + box.height; ++row)
        coverage_span_colour({outline, row, box.x, box.x + box.width, scratch}, target, bgr, opacity);
}

void coverage_span_colour(const Span& span, BgraImage& target, const std::uint8_t (&bgr)[3], float opacity) {
    for_each_coverage(span, [&](std::uint32_t c, float coverage) {
        blend_bgra_pixel(pixel_at(target, c, span.row), bgr[0], bgr[1], bgr[2], coverage * opacity);
    });
}

void coverage_span_image_over(const Span& span, BgraImage& target, const OutputProjection& projection,
                              const BgraImage& tile, const PixelRect& core, const PixelRect& image_rect,
                              float opacity) {
    const float strength = std::clamp(opacity, 0.0f, 1.0f);
    const auto to_rect = [](const PixelRect& r) {
        return RectF{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                     static_cast<float>(r.height)};
    };
    const RectF core_f = to_rect(core), image_f = to_rect(image_rect);
    for_each_coverage(span, [&](std::uint32_t c, float coverage) {
        if (coverage == 0.0f) return;
        const core::PointF p = to_document(projection, c, span.row);
        // Both rectangles are half-open in document space, so tiles whose cores adjoin do not
        // blend the same output pixel twice.
        if (!in_rect(core_f, p) || !in_rect(image_f, p)) return;
        const double ix = std::floor(static_cast<double>(p.x)) - image_rect.x;
        const double iy = std::floor(static_cast<double>(p.y)) - image_rect.y;
        if (ix < 0 || iy < 0 || ix >= tile.width || iy >= tile.height) return;
        const std::uint8_t* s = tile.pixels.data() +
                                (static_cast<std::size_t>(iy) * tile.width + static_cast<std::size_t>(ix)) * 4;
        // The tile's alpha joins the weight: alpha 128 at coverage 0.5 and full strength gives
        // about 0.25.
        blend_bgra_pixel(pixel_at(target, c, span.row), s[0], s[1], s[2],
                                 static_cast<float>(s[3]) * coverage * strength / 255.0f);
    });
}

// The weight is coverage times strength alone; unlike in coverage_span_image_over, the sample's
// alpha is not multiplied into it.
void coverage_span_image_replace(const Span& span, BgraImage& target, const OutputProjection& projection,
                                 const TileSet& source, float style_opacity) {
    const float strength = std::clamp(style_opacity, 0.0f, 1.0f);
    for_each_coverage(span, [&](std::uint32_t c, float coverage) {
        const float t = coverage * strength;
        if (t == 0.0f) return;
        const core::PointF p = to_document(projection, c, span.row);
        const BgraColour s = sample_tiled_image_pixel(source, p.x, p.y);
        replace_blend_pixel(pixel_at(target, c, span.row), s.data(), t);
    });
}

// Darkens by the inverse of coverage, so columns the shape does not touch take the full strength
// and have to be part of the span. Strength 0.6 at coverage 0.5 blends black at 0.3.
void coverage_span_dim_outside(const Span& span, BgraImage& target, const OutputProjection& projection,
                               const RectF& rect, float opacity) {
    const float strength = std::clamp(opacity, 0.0f, 1.0f);
    for_each_coverage(span, [&](std::uint32_t c, float coverage) {
        if (!in_rect(rect, to_document(projection, c, span.row))) return;
        blend_bgra_pixel(pixel_at(target, c, span.row), 0, 0, 0, strength * (1.0f - coverage));
    });
}

// The rectangle is tested at the pixel's centre, so its sides cut hard while the outline keeps its
// ramp.
void coverage_span_colour_in_rect(const Span& span, BgraImage& target, const OutputProjection& projection,
                                  const RectF& rect, const std::uint8_t (&bgr)[3]) {
    for_each_coverage(span, [&](std::uint32_t c, float coverage) {
        if (!in_rect(rect, to_document(projection, c, span.row))) return;
        blend_bgra_pixel(pixel_at(target, c, span.row), bgr[0], bgr[1], bgr[2], coverage);
    });
}

}  // namespace brivanta::render
