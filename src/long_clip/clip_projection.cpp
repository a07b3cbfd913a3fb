/*
 * Lays the image out with its cuts collapsed or shown in place, and converts points between that
 * layout and the original. Building walks the cuts once, turning kept pieces and expanded cuts
 * into segments and each collapsed cut into a seam. The point mappings then need just the seams:
 * they add up the lengths removed before a position and shift it along the axis, leaving the cross
 * coordinate alone. The fit transform uses the projected size to place the layout in an area.
 */
#include "long_clip/clip_projection.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace brivanta::long_clip {
namespace {

std::uint32_t along_of(const LongClip& clip) { return clip.horizontal ? clip.original_width : clip.original_height; }
std::uint32_t cross_of(const LongClip& clip) { return clip.horizontal ? clip.original_height : clip.original_width; }

// An along range [start, start + length) by a cross range [cross, cross + width), as a rectangle.
image::PixelRect axis_rect(bool horizontal, std::uint32_t start, std::uint32_t length, std::uint32_t cross,
                           std::uint32_t width) {
    return horizontal ? image::PixelRect{start, cross, length, width} : image::PixelRect{cross, start, width, length};
}

float along(const LongClipProjection& p, float x, float y) { return p.horizontal ? x : y; }

core::PointF with_along(const LongClipProjection& p, core::PointF point, float value) {
    (p.horizontal ? point.x : point.y) = value;
    return point;
}

}  // namespace

// The cuts must be sorted, disjoint and inside the image, since one forward pass handles them.
// With length 1000, cuts 100 to 300 and 500 to 600 and the second expanded, pieces start at
// projected 0, 100, 300 and 400, a seam sits at 100, the projected length is 800 and the kept
// output 700.
LongClipProjection build_long_clip_projection(const LongClip& clip, std::span<const ClipCut> expanded) {
    LongClipProjection p;
    p.original_width = clip.original_width;
    p.original_height = clip.original_height;
    std::tie(p.output_width, p.output_height) = long_clip_output_size(clip);
    p.cross_start = clip.cross_start;
    p.cross_end = clip.cross_end;
    p.horizontal = clip.horizontal;
    // Each cut adds at most the kept piece before it and itself when expanded, plus one tail after
    // the last.
    p.segments.reserve(clip.cuts.size() * 2 + 1);
    p.seams.reserve(clip.cuts.size());
    const std::uint32_t length = along_of(clip);
    const std::uint32_t cross = cross_of(clip);
    const std::uint32_t kept_cross = clip.cross_end - clip.cross_start;
    // Three running positions: the source consumed, the projected length so far, and the output
    // length, which expanded cuts do not advance.
    std::uint32_t cursor = 0, projected = 0, output = 0;
    const auto push = [&](std::uint32_t start, std::uint32_t piece, bool is_expanded) {
        ProjectionSegment s;
        s.source_rect = axis_rect(clip.horizontal, start, piece, 0, cross);
        // The projected rectangle spans the full cross size, so pixels trimmed on the cross axis
        // keep their place in the layout; the kept and output rectangles leave them out.
        s.projected_rect = axis_rect(clip.horizontal, projected, piece, 0, cross);
        const std::int64_t shift = static_cast<std::int64_t>(projected) - start;
        (clip.horizontal ? s.offset_x : s.offset_y) = shift;
        s.expanded = is_expanded;
        if (!is_expanded) {
            s.kept_rect = axis_rect(clip.horizontal, start, piece, clip.cross_start, kept_cross);
            s.output_rect = axis_rect(clip.horizontal, output, piece, 0, kept_cross);
            output += piece;
        }
        p.segments.push_back(s);
        projected += piece;
    };
    for (const auto& [start, end] : clip.cuts) {
        // No empty piece is pushed when a cut starts at 0 or directly after the previous one.
        if (cursor < start) push(cursor, start - cursor, false);
        // A cut is expanded when both of its ends match an entry exactly; otherwise it collapses
        // to a seam.
        if (std::ranges::find(expanded, ClipCut{start, end}) != expanded.end()) push(start, end - start, true);
        else p.seams.push_back({start, end, projected});
        cursor = end;
    }
    if (cursor < length) push(cursor, length - cursor, false);
    p.projected_width = clip.horizontal ? projected : cross;
    p.projected_height = clip.horizontal ? cross : projected;
    return p;
}

// Points outside the projection give none. A seam's position stands for a whole cut, so the flag
// picks the end returned: for a cut of 100 to 300 at 100, either 300 or 100. Beyond it the removed
// length is added, and 150 becomes 350.
std::optional<core::PointF> map_projected_point_to_original(const LongClipProjection& p, float x, float y, bool seam_end) {
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0) return std::nullopt;
    if (x > static_cast<float>(p.projected_width) || y > static_cast<float>(p.projected_height)) return std::nullopt;
    const float v = along(p, x, y);
    double collapsed = 0;
    for (const ProjectionSeam& seam : p.seams) {
        const auto at = static_cast<float>(seam.position);
        if (at > v) break;
        if (at == v) return with_along(p, {x, y}, static_cast<float>(seam_end ? seam.cut_end : seam.cut_start));
        collapsed += seam.cut_end - seam.cut_start;
    }
    return with_along(p, {x, y}, static_cast<float>(v + collapsed));
}

// Maps the nearest point inside, then adds the excess back unchanged: 20 px past the projected end
// becomes 20 px past the original end. On a seam it takes the cut's end.
core::PointF map_clip_point_with_overshoot(const LongClipProjection& p, float x, float y) {
    const float cx = std::clamp(x, 0.0f, static_cast<float>(p.projected_width));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(p.projected_height));
    const core::PointF mapped = map_projected_point_to_original(p, cx, cy, true).value_or(core::PointF{cx, cy});
    return {mapped.x + (x - cx), mapped.y + (y - cy)};
}

std::optional<core::PointF> map_original_point_to_projected(const LongClipProjection& p, float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const float cx = std::clamp(x, 0.0f, static_cast<float>(p.original_width));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(p.original_height));
    const float v = along(p, cx, cy);
    const float length = static_cast<float>(p.horizontal ? p.original_width : p.original_height);
    float mapped = 0;
    if (v == length) {
        mapped = static_cast<float>(p.horizontal ? p.projected_width : p.projected_height);
    } else {
        double collapsed = 0;
        std::optional<float> on_seam;
        for (const ProjectionSeam& seam : p.seams) {
            // Cuts starting after the point have no effect on it. A point within a collapsed cut
            // lands on its seam, and so does the cut's end: for 100 to 300, both 200 and 300 give
            // 100, and 350 gives 150.
            if (static_cast<float>(seam.cut_start) > v) break;
            if (v < static_cast<float>(seam.cut_end)) {
                on_seam = static_cast<float>(seam.position);
                break;
            }
            collapsed += seam.cut_end - seam.cut_start;
        }
        mapped = on_seam.value_or(static_cast<float>(v - collapsed));
    }
    const core::PointF point = with_along(p, {cx, cy}, mapped);
    // The part outside the image is carried over one to one, so a finite point outside still has a
    // result.
    return core::PointF{point.x + (x - cx), point.y + (y - cy)};
}

ClipViewTransform fit_long_clip_transform(const LongClipProjection& p, const core::RectF& area) {
    const float projected_cross = static_cast<float>(p.horizontal ? p.projected_height : p.projected_width);
    const float area_cross = p.horizontal ? area.height : area.width;
    // Fits the cross axis alone and does not enlarge, so the long axis may run past the area. A
    // cross size of 2000 in 1000 gives 0.5; 400 in 1000 stays at 1 with a margin of 300 on each
    // side.
    const float scale = std::clamp(area_cross / (projected_cross == 0 ? 1.0f : projected_cross), 0.0001f, 1.0f);
    const float free = std::max((area_cross - projected_cross * scale) / 2, 0.0f);
    if (p.horizontal) return {area.x, area.y + free, scale};
    return {area.x + free, area.y, scale};
}

}  // namespace brivanta::long_clip
