#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "long_clip/long_clip_edit.hpp"

namespace brivanta::long_clip {

// The clip as the editor lays it out: the kept pieces of the original one after the other along
// the scroll axis, a collapsed cut reduced to a seam, an expanded cut shown in place. The
// document stays in original pixels; the layout sits between it and the screen.
struct ProjectionSegment {
    image::PixelRect source_rect;     // in the original, the full cross length
    image::PixelRect projected_rect;  // same size, cross position 0
    std::int64_t offset_x = 0;        // projected minus source
    std::int64_t offset_y = 0;
    // Kept pieces only: the piece without the cross trims, and where those pixels land in the output.
    std::optional<image::PixelRect> kept_rect;
    std::optional<image::PixelRect> output_rect;
    bool expanded = false;
    friend bool operator==(const ProjectionSegment&, const ProjectionSegment&) = default;
};

struct ProjectionSeam {
    std::uint32_t cut_start = 0;
    std::uint32_t cut_end = 0;
    std::uint32_t position = 0;  // along the projected layout
    friend bool operator==(const ProjectionSeam&, const ProjectionSeam&) = default;
};

struct LongClipProjection {
    std::vector<ProjectionSegment> segments;
    std::vector<ProjectionSeam> seams;
    std::uint32_t original_width = 0, original_height = 0;
    std::uint32_t projected_width = 0, projected_height = 0;
    std::uint32_t output_width = 0, output_height = 0;
    std::uint32_t cross_start = 0, cross_end = 0;
    bool horizontal = false;
};

// Canvas point p is drawn at offset + p × scale (device pixels).
struct ClipViewTransform {
    float offset_x = 0;
    float offset_y = 0;
    float scale = 1;
};

// A cut counts as expanded when the same pair is in `expanded`; pairs that match no cut are ignored.
LongClipProjection build_long_clip_projection(const LongClip& clip, std::span<const ClipCut> expanded);

// A projected point back in the original; none for a point that is not finite, negative or past
// the projected size. A point exactly on a seam goes to the cut's end or its start.
std::optional<core::PointF> map_projected_point_to_original(const LongClipProjection& projection, float x, float y,
                                                            bool seam_end);
// The same for any point: clamped into the projected size, mapped (a seam point to the cut's
// end), and the part that lay outside added back.
core::PointF map_clip_point_with_overshoot(const LongClipProjection& projection, float x, float y);
// An original point in the projected layout: a point inside a collapsed cut lands on its seam,
// a point outside the image keeps its distance from the edge; none when not finite.
std::optional<core::PointF> map_original_point_to_projected(const LongClipProjection& projection, float x, float y);

// The transform that fits the projected image into `area` (device pixels): across the axis it
// fills the area without ever enlarging, centred in the free space, along it starts at the
// area's start.
ClipViewTransform fit_long_clip_transform(const LongClipProjection& projection, const core::RectF& area);

}  // namespace brivanta::long_clip
