/*
 * Turns annotation objects and vector paths into coverage masks, one byte per pixel, and into
 * finished shape images. One route starts from an object and applies its rotation here; the other
 * takes a path with its flattened segments and rasterizes the part inside a target rectangle. On
 * both, stroke and fill go into a single mask and opacity is applied afterwards, so an outline
 * overlapping its own interior does not show twice. Masks and images are indexed relative to their
 * own rectangle, while all geometry stays in canvas coordinates.
 */
#include "render/scene_shapes.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::render {

namespace {

using annotation::Tool;
using vector::LineSegment;
using vector::VectorPath;

// Extra room around the visual bounds, in pixels: a pen of width 10 gets 5 + 2 = 7, an unfilled
// rectangle of that width 12. A filled rectangle needs just 2, because rasterize_shape_layer gives
// it no stroke.
float pixel_margin(const annotation::AnnotationObject& object) {
    const auto& s = object.style;
    // NaN is tested separately because std::max(NaN, 0.0f) returns its first argument, the NaN.
    const float w = std::isnan(s.width) ? 0.0f : std::max(s.width, 0.0f);
    switch (object.tool) {
        case Tool::Pen: case Tool::Highlighter: case Tool::MosaicBrush: case Tool::BlurBrush:
        case Tool::LocalFill: case Tool::PixelEraser:
            return s.width * 0.5f + 2.0f;
        case Tool::Rectangle:
            return s.filled ? 2.0f : w + 2.0f;
        case Tool::HighlighterRect:
            return 2.0f;
        case Tool::Text: case Tool::Watermark:
            if (s.text.outline) return std::max(w, s.text.outline_width) + 2.0f;
            return w + 2.0f;
        default:
            return w + 2.0f;
    }
}

std::vector<std::vector<core::PointF>> path_polygons(const VectorPath& path) { return path.fills; }

// The rotated path split into the shaft (segment 0) and the head (the rest), both flattened.
std::pair<std::vector<LineSegment>, std::vector<LineSegment>> split_arrow(const VectorPath& path) {
    VectorPath shaft, head;
    // A path without segments yields two empty lists, and one with a single segment yields an
    // empty head.
    if (!path.segments.empty()) shaft.segments.push_back(path.segments.front());
    if (path.segments.size() > 1) head.segments.assign(path.segments.begin() + 1, path.segments.end());
    return {vector::flatten_vector_path(shaft), vector::flatten_vector_path(head)};
}

// Stroke coverage from a path and its flattened segments: a dashed arrow dashes its shaft only.
CoverageMask stroke_from(const VectorPath& path, std::span<const LineSegment> segments, float width, bool dashed,
                         bool arrow, const PixelRect& rect) {
    // `segments` is ignored in this branch: once flattened together, shaft and head can't be told
    // apart, so both are rebuilt from `path`. That is why a caller with a dashed arrow may pass an
    // empty span.
    if (arrow && dashed) {
        const auto [shaft, head] = split_arrow(path);
        CoverageMask mask = rasterize_segments_coverage(shaft, width, true, rect);
        mask.combine_max(rasterize_segments_coverage(head, width, false, rect));
        return mask;
    }
    return rasterize_segments_coverage(segments, width, dashed && !arrow, rect);
}

// Serial and HighlighterRect are filled whatever style.filled says; the closed shapes and Polyline
// follow that flag, and other tools have no interior.
bool fills_interior(const annotation::AnnotationObject& object) {
    switch (object.tool) {
        case Tool::HighlighterRect: case Tool::Serial: return true;
        case Tool::Rectangle: case Tool::Ellipse: case Tool::Triangle: case Tool::Diamond: case Tool::Star:
        case Tool::Polyline: return object.style.filled;
        default: return false;
    }
}

}  // namespace

std::vector<core::PointF> object_points(const annotation::AnnotationObject& object) {
    std::vector<core::PointF> points;
    points.reserve(object.points.size());
    for (const auto& p : object.points) points.push_back({p.x, p.y});
    return points;
}

std::array<core::PointF, 4> rotate_corners_with_object(const std::array<core::PointF, 4>& corners,
                                                           const annotation::AnnotationObject& object) {
    std::array<core::PointF, 4> turned;
    for (std::size_t i = 0; i < 4; ++i) turned[i] = annotation::annotation_rotate_point(object, corners[i]);
    return turned;
}

// Turns the four corners and takes the upright box around them, so a 40 by 20 region on an object
// rotated by 90 degrees gives a box about 20 by 40.
core::RectF rotated_region_bounds(const annotation::AnnotationObject& object, const annotation::RegionRect& r) {
    const auto turned = rotate_corners_with_object(
        {{{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}}}, object);
    const core::PointF corners[4] = {turned[0], turned[1], turned[2], turned[3]};
    return core::quad_bounds(corners);
}

// The margin goes on each side, so sizes grow by twice its value: x = 10, width = 100 and a margin
// of 7 become x = 3, width = 114 before clipping. The result is empty when nothing falls on the
// canvas.
std::optional<PixelRect> annotation_pixel_bounds(const annotation::AnnotationObject& object, const PixelRect& canvas) {
    const annotation::Rect b = annotation::annotation_visual_bounds(object);
    const float m = pixel_margin(object);
    return image::pixel_rect_in_canvas({b.x - m, b.y - m, b.width + 2 * m, b.height + 2 * m}, canvas);
}

std::vector<LineSegment> annotation_rotated_outline_segments(const annotation::AnnotationObject& object) {
    std::vector<LineSegment> segments = annotation::annotation_outline_segments(object);
    // Returning early leaves unrotated coordinates exactly as they were, free of rounding from a
    // needless turn.
    if (object.rotation == 0.0f) return segments;
    for (LineSegment& s : segments) {
        const auto a = annotation::annotation_rotate_point(object, {s.x0, s.y0});
        const auto b = annotation::annotation_rotate_point(object, {s.x1, s.y1});
        s = {a.x, a.y, b.x, b.y};
    }
    return segments;
}

// A dashed arrow goes through its path so that the head stays solid; everything else strokes the
// rotated outline segments.
CoverageMask rasterize_stroke_coverage(const annotation::AnnotationObject& object, const PixelRect& rect) {
    const bool arrow = object.tool == Tool::Arrow;
    CoverageMask mask = [&] {
        if (arrow && object.style.dashed) {
            const VectorPath path = annotation::annotation_rotated_path(object);
            return stroke_from(path, {}, object.style.width, true, true, rect);
        }
        const auto segments = annotation_rotated_outline_segments(object);
        return rasterize_segments_coverage(segments, object.style.width, object.style.dashed && !arrow, rect);
    }();
    // The stroke covers just the lines, so an arrow's filled polygons are added to the same mask
    // afterwards.
    if (arrow) fill_polygon_coverage(mask, path_polygons(annotation::annotation_rotated_path(object)));
    return mask;
}

std::optional<CoverageMask> rasterize_vector_layer_coverage(const PixelRect& target, const VectorPath& path,
                                                            std::span<const LineSegment> segments,
                                                            const annotation::AnnotationStyle& style, bool arrow) {
    const auto bounds = vector::vector_path_bounds(path);
    if (!bounds) return std::nullopt;
    // Half the stroke lies outside the path, plus one pixel for the soft edge: width 6 grows the
    // bounds by 4 on each side.
    const float grow = style.width / 2.0f + 1.0f;
    const auto rect = image::pixel_rect_in_canvas(
        {bounds->x - grow, bounds->y - grow, bounds->width + 2 * grow, bounds->height + 2 * grow}, target);
    if (!rect) return std::nullopt;
    // The mask spans just the part of the grown bounds inside `target`, which lets painters index
    // their image without clipping again.
    CoverageMask mask = stroke_from(path, segments, style.width, style.dashed, arrow, *rect);
    fill_polygon_coverage(mask, path.fills);
    return mask;
}

std::optional<std::pair<PixelRect, BgraImage>> rasterize_shape_layer(const annotation::AnnotationObject& object,
                                                                             const PixelRect& canvas) {
    const auto r = annotation_pixel_bounds(object, canvas);
    if (!r) return std::nullopt;
    const bool interior = fills_interior(object);
    // Filled rectangles and HighlighterRect start from an empty mask and get an interior without
    // an outline. Other filled shapes get both.
    const bool stroked = !((object.tool == Tool::Rectangle && object.style.filled) || object.tool == Tool::HighlighterRect);
    CoverageMask mask = stroked ? rasterize_stroke_coverage(object, *r) : CoverageMask::zeroed(*r);
    if (interior) {
        switch (object.tool) {
            case Tool::Rectangle: case Tool::Triangle: case Tool::Diamond: case Tool::Star: case Tool::HighlighterRect:
                fill_polygon_coverage(mask, annotation::annotation_rotated_path(object).fills);
                break;
            case Tool::Ellipse: case Tool::Serial: {
                const annotation::Rect b = annotation::annotation_bounds(object);
                const float rx = b.width / 2.0f, ry = b.height / 2.0f;
                for (std::uint32_t y = r->y; y < r->y + r->height; ++y)
                    for (std::uint32_t x = r->x; x < r->x + r->width; ++x) {
                        // Each pixel centre is turned back into the object's unrotated frame,
                        // where the ellipse is aligned with the axes and the plain formula works.
                        const auto p = annotation::annotation_unrotate_point(
                            object, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                        // For a 20 by 10 ellipse at the origin, centre (15.5, 7.5) gives dx =
                        // 0.55, dy = 0.5 and a sum of 0.5525, so it is inside. A zero radius gives
                        // infinity or NaN, which fails the test and fills nothing.
                        const float dx = (p.x - b.x - rx) / rx, dy = (p.y - b.y - ry) / ry;
                        if (dx * dx + dy * dy <= 1.0f)
                            mask.bytes[static_cast<std::size_t>(y - r->y) * r->width + (x - r->x)] = 255;
                    }
                break;
            }
            case Tool::Polyline:
                // Fewer than three points enclose no area. The edges are already rotated, so pixel
                // centres are tested directly in canvas space.
                if (object.points.size() > 2) {
                    const auto edges = annotation_rotated_outline_segments(object);
                    for (std::uint32_t y = r->y; y < r->y + r->height; ++y)
                        for (std::uint32_t x = r->x; x < r->x + r->width; ++x)
                            if (vector::point_in_segment_polygon(
                                    {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, edges))
                                mask.bytes[static_cast<std::size_t>(y - r->y) * r->width + (x - r->x)] = 255;
                }
                break;
            default:
                break;
        }
    }
    BgraImage image = new_bgra_image(*r);
    const auto colour = object.style.color;
    const float opacity = object.style.opacity;
    // Colour is stored unscaled in every pixel, even uncovered ones, and alpha alone carries the
    // shape: coverage 200 at opacity 0.5 gives alpha 100.
    for (std::size_t i = 0; i < mask.bytes.size(); ++i) {
        std::uint8_t* p = image.pixels.data() + i * 4;
        p[0] = static_cast<std::uint8_t>(colour & 0xFF);
        p[1] = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
        p[2] = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
        p[3] = round_to_byte(static_cast<float>(mask.bytes[i]) * opacity);
    }
    return std::pair{*r, std::move(image)};
}

}  // namespace brivanta::render
