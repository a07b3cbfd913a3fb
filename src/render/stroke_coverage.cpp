/*
 * Turns line segments and polygons into masks of one coverage byte per pixel. Both rasterisers
 * measure the distance from a pixel centre to the shape, turn it into a one-pixel-wide soft edge,
 * and keep the larger of the old and new byte, so overlaps do not add up. Row and column ranges
 * are clamped to the mask rectangle first, which keeps the indexing in bounds. Strokes start from
 * a fresh mask, while polygon fills go into an existing one, and combine_max merges two masks.
 */
#include "render/stroke_coverage.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::render {

namespace {

// The rows or columns [floor(low), ceil(high)) clamped to [first, first + count).
struct Range {
    std::uint32_t begin;
    std::uint32_t end;
};

Range clamp_range(double low, double high, std::uint32_t first, std::uint32_t count) {
    const double lo = std::clamp(std::floor(low), static_cast<double>(first), static_cast<double>(first) + count);
    const double hi = std::clamp(std::ceil(high), static_cast<double>(first), static_cast<double>(first) + count);
    // Also taken when a bound is NaN, since std::clamp passes it on; the casts below then never
    // see one.
    if (!(hi > lo)) return {0, 0};
    return {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi)};
}

std::uint8_t to_byte(float coverage) { return round_to_byte(std::clamp(coverage, 0.0f, 1.0f) * 255.0f); }

}  // namespace

// Pixels of other outside this mask's rect are dropped; the mask does not grow.
void CoverageMask::combine_max(const CoverageMask& other) {
    const auto meet = core::intersect(rect, other.rect);
    if (!meet) return;
    for (std::uint32_t y = meet->y; y < meet->y + meet->height; ++y)
        for (std::uint32_t x = meet->x; x < meet->x + meet->width; ++x) {
            auto& to = bytes[static_cast<std::size_t>(y - rect.y) * rect.width + (x - rect.x)];
            to = std::max(to, other.bytes[static_cast<std::size_t>(y - other.rect.y) * other.rect.width + (x - other.rect.x)]);
        }
}

CoverageMask rasterize_segments_coverage(std::span<const LineSegment> segments, float width, bool dashed,
                                         const PixelRect& rect) {
    CoverageMask mask = CoverageMask::zeroed(rect);
    const float h = width / 2.0f;
    // Width 2 gives a period of 14 with a dash of 8, so the gap is 6.
    const float period = 5.0f * width + 4.0f;
    const float dash_length = 3.0f * width + 2.0f;
    // Length of the segments before the current one, so the dash pattern runs on across joints
    // instead of restarting at each.
    float travelled = 0.0f;
    for (const LineSegment& s : segments) {
        const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const float length = std::hypot(dx, dy);
        const float d2 = dx * dx + dy * dy;
        const Range rows = clamp_range(std::min(s.y0, s.y1) - h - 1.0, std::max(s.y0, s.y1) + h + 1.0, rect.y, rect.height);
        const Range columns = clamp_range(std::min(s.x0, s.x1) - h - 1.0, std::max(s.x0, s.x1) + h + 1.0, rect.x, rect.width);
        // A pixel further than h + 0.5 from the segment's line gets no coverage, so a row visits
        // only the stretch of its bounding box within that distance of the line. The margin
        // stays far above the rounding of the float distances, which grows with the magnitude
        // of the coordinates.
        const double magnitude = std::max({std::abs(double{s.x0}), std::abs(double{s.y0}), std::abs(double{s.x1}),
                                           std::abs(double{s.y1}), double{length},
                                           static_cast<double>(rect.x) + rect.width, static_cast<double>(rect.y) + rect.height});
        // The horizontal distance that matches a distance from the line: larger by length / |dy|,
        // about 1.41 at 45 degrees. A horizontal segment gives no finite value, so its rows visit
        // the full column range.
        const double reach = (h + 1.5 + 1e-5 * magnitude) * length / std::abs(double{dy});
        const bool banded = dy != 0.0f && std::isfinite(reach);
        for (std::uint32_t y = rows.begin; y < rows.end; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            std::uint8_t* row = mask.bytes.data() + static_cast<std::size_t>(y - rect.y) * rect.width;
            Range span = columns;
            if (banded) {
                // Pixel x is centred on the line where x + 0.5 = x0 + (py − y0) · dx / dy.
                const double on_line = s.x0 + (py - double{s.y0}) * dx / dy - 0.5;
                span = clamp_range(on_line - reach, on_line + reach + 1.0, columns.begin, columns.end - columns.begin);
            }
            for (std::uint32_t x = span.begin; x < span.end; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float along = (px - s.x0) * dx + (py - s.y0) * dy;
                if (dashed && length > 0.0f) {
                    // The position can be negative before the first segment's start, and fmod
                    // keeps the sign: -1 with period 14 becomes 13, which lies in the gap for
                    // width 2.
                    float f = std::fmod(along / length + travelled, period);
                    if (f < 0.0f) f += period;
                    if (f > dash_length) continue;
                }
                // Clamping t to the segment's ends gives round caps and joints; a segment of no
                // length becomes a dot round its start.
                const float t = d2 > 0.0f ? std::clamp(along / d2, 0.0f, 1.0f) : 0.0f;
                const float ex = px - (s.x0 + t * dx), ey = py - (s.y0 + t * dy);
                const float d = std::sqrt(ex * ex + ey * ey);
                auto& byte = row[x - rect.x];
                // With h 1, a centre at distance 1 gets 0.5; up to 0.5 it is full, and from 1.5 on
                // it is zero.
                byte = std::max(byte, to_byte(h + 0.5f - d));
            }
        }
        travelled += length;
    }
    return mask;
}

void fill_polygon_coverage(CoverageMask& mask, std::span<const std::vector<PointF>> polygons) {
    const PixelRect& rect = mask.rect;
    for (const auto& polygon : polygons) {
        const auto edges = vector::polygon_edges(polygon);
        if (edges.empty()) continue;
        const core::RectF box = core::points_bounds(polygon);
        const Range rows = clamp_range(box.y - 1.0, static_cast<double>(box.y) + box.height + 1.0, rect.y, rect.height);
        const Range columns = clamp_range(box.x - 1.0, static_cast<double>(box.x) + box.width + 1.0, rect.x, rect.width);
        for (std::uint32_t y = rows.begin; y < rows.end; ++y) {
            std::uint8_t* row = mask.bytes.data() + static_cast<std::size_t>(y - rect.y) * rect.width;
            for (std::uint32_t x = columns.begin; x < columns.end; ++x) {
                auto& byte = row[x - rect.x];
                // A full byte cannot rise, so the search over the edges is skipped.
                if (byte == 255) continue;
                const PointF centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                float d = INFINITY;
                for (const LineSegment& e : edges)
                    d = std::min(d, vector::point_segment_distance(centre, {e.x0, e.y0}, {e.x1, e.y1}));
                // Positive inside, negative outside; adding 0.5 gives half coverage on the edge
                // and 0.25 for a centre 0.25 outside.
                const float signed_distance = vector::point_in_segment_polygon(centre, edges) ? d : -d;
                byte = std::max(byte, to_byte(signed_distance + 0.5f));
            }
        }
    }
}

}  // namespace brivanta::render
