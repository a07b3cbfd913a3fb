#include "annotation/editor/edit_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kArrowFlatDistance = 6.0F;
constexpr float kMinimumHandleSide = 2.0F;

Point rotated(Point p, Point centre, float degrees) {
    return rotate_point(rotation_about(centre, degrees), p);
}

} // namespace

bool rect_is_finite(const Rect& box) {
    return std::isfinite(box.x) && std::isfinite(box.y) && std::isfinite(box.width) &&
           std::isfinite(box.height);
}

std::int32_t round_to_pixel(float value) {
    if (std::isnan(value)) return 0;
    const float rounded = std::round(value); // halves away from zero
    if (rounded >= 2147483647.0F) return std::numeric_limits<std::int32_t>::max();
    if (rounded <= -2147483648.0F) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(rounded);
}

PixelPoint round_to_pixel(Point point) { return {round_to_pixel(point.x), round_to_pixel(point.y)}; }

std::array<Point, 8> box_handle_points(const Rect& b) {
    const float mx = b.x + b.width / 2;
    const float my = b.y + b.height / 2;
    const float r = b.x + b.width;
    const float bottom = b.y + b.height;
    return {{{b.x, b.y}, {mx, b.y}, {r, b.y}, {b.x, my}, {r, my}, {b.x, bottom}, {mx, bottom},
             {r, bottom}}};
}

std::optional<std::uint8_t> handle_at_point(std::span<const std::uint8_t> indices, const Rect& box,
                                            Point point, float tolerance) {
    const std::array<Point, 8> handles = box_handle_points(box);
    for (const std::uint8_t index : indices) {
        if (index > 7) continue;
        const Point h = handles[index];
        if (std::hypot(point.x - h.x, point.y - h.y) <= tolerance) return index;
    }
    return std::nullopt;
}

float selection_scale_for_handle(const std::optional<TransformOrigin>& origin, Point pointer) {
    if (!origin) return 1.0F;
    return selection_scale_factor(ResizeTransform{origin->handle, origin->box}, pointer);
}

Rect selection_union_box(const std::vector<SelectionItem>& objects) {
    std::vector<RegionRect> boxes;
    boxes.reserve(objects.size());
    for (const auto& item : objects)
        boxes.push_back(annotation_rotated_bounds(item.second));
    const Rect box = region_union_bounds(boxes);
    return rect_is_finite(box) ? box : Rect{};
}

Point selection_rotation_centre(const std::vector<SelectionItem>& objects) {
    if (objects.size() == 1) return rect_centre(annotation_bounds(objects.front().second));
    return rect_centre(selection_union_box(objects));
}

RotationHandle rotation_handle_placement(const std::vector<SelectionItem>& objects,
                                         std::uint32_t canvas_width, std::uint32_t canvas_height,
                                         float c) {
    Rect box = selection_union_box(objects);
    float rotation = 0.0F;
    if (objects.size() == 1) {
        box = annotation_bounds(objects.front().second);
        rotation = objects.front().second.rotation;
    }
    const Point centre = rect_centre(box);
    const float right = box.x + box.width;
    const float bottom = box.y + box.height;
    const std::array<std::pair<Point, Point>, 4> candidates = {{
        {{centre.x, box.y}, {centre.x, box.y - c}},
        {{centre.x, bottom}, {centre.x, bottom + c}},
        {{right, centre.y}, {right + c, centre.y}},
        {{box.x, centre.y}, {box.x - c, centre.y}},
    }};
    const auto w = static_cast<float>(canvas_width);
    const auto h = static_cast<float>(canvas_height);
    const float d = c / 4;
    // A NaN d gives the half sides: std::min keeps its first argument when a comparison fails.
    const float dx = std::isnan(d) ? w / 2 : std::min(d, w / 2);
    const float dy = std::isnan(d) ? h / 2 : std::min(d, h / 2);
    const auto inside = [&](Point p) {
        return p.x >= dx && p.x <= w - dx && p.y >= dy && p.y <= h - dy;
    };
    for (const auto& [edge, handle] : candidates) {
        const Point turned = rotated(handle, centre, rotation);
        if (inside(turned)) return {rotated(edge, centre, rotation), turned, centre};
    }
    const Point top = rotated(candidates[0].second, centre, rotation);
    const Point clamped{std::clamp(top.x, std::min(dx, w - dx), std::max(dx, w - dx)),
                        std::clamp(top.y, std::min(dy, h - dy), std::max(dy, h - dy))};
    return {rotated(candidates[0].first, centre, rotation), clamped, centre};
}

std::optional<std::pair<std::size_t, Point>> polyline_insertion_point(const AnnotationObject& object,
                                                                      Point point, float tolerance) {
    if (object.tool != Tool::Polyline) return std::nullopt;
    const Point p = object.rotation != 0.0F ? annotation_unrotate_point(object, point) : point;
    for (const Point& node : object.points) {
        if (std::hypot(p.x - node.x, p.y - node.y) <= tolerance) return std::nullopt;
    }
    const VectorPath path = annotation_vector_path(object);
    std::optional<std::pair<std::size_t, Point>> best;
    float best_distance = std::numeric_limits<float>::infinity();
    const std::size_t spans = std::min(path.segments.size(), object.points.size());
    for (std::size_t span = 0; span < spans; ++span) {
        VectorPath one;
        one.segments.push_back(path.segments[span]);
        for (const LineSegment& s : vector::flatten_vector_path(one)) {
            const float vx = s.x1 - s.x0;
            const float vy = s.y1 - s.y0;
            const float length2 = std::max(vx * vx + vy * vy, 0.0001F);
            const float t = std::clamp(((p.x - s.x0) * vx + (p.y - s.y0) * vy) / length2, 0.0F, 1.0F);
            const Point nearest{s.x0 + vx * t, s.y0 + vy * t};
            const float distance = std::hypot(p.x - nearest.x, p.y - nearest.y);
            if (distance < best_distance) {
                best_distance = distance;
                best = std::pair{span + 1, nearest};
            }
        }
    }
    if (!best || !(best_distance <= tolerance + object.style.width / 2)) return std::nullopt;
    return best;
}

void annotation_insert_point(AnnotationObject& object, std::size_t index, Point point) {
    object.points.insert(object.points.begin() + static_cast<std::ptrdiff_t>(index), point);
}

void straighten_flat_arrow(AnnotationObject& object) {
    if (object.points.size() < 3) return;
    const Point a = object.points[0];
    const Point b = object.points[1];
    const Point bend = object.points[2];
    const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
    if (!(std::hypot(bend.x - middle.x, bend.y - middle.y) <= kArrowFlatDistance)) return;
    const Point centre = rect_centre(annotation_bounds(object));
    object.points.resize(2);
    annotation_reanchor_rotation(object, centre);
}

Point snap_angle_step(Point from, Point to, float step) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float distance = std::hypot(dx, dy);
    const float angle = std::round(std::atan2(dy, dx) / step) * step;
    return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle)};
}

Point snap_angle_22_5(Point from, Point to) { return snap_angle_step(from, to, 0.3926991F); }

Point snap_angle_45(Point from, Point to) { return snap_angle_step(from, to, 0.7853982F); }

Point square_drag_end(Point start, Point end, float ratio, const std::optional<Rect>& limit) {
    if (!(ratio > 0.0F) || !std::isfinite(ratio)) ratio = 1.0F;
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    const float sx = dx < 0.0F ? -1.0F : 1.0F;
    const float sy = dy < 0.0F ? -1.0F : 1.0F;
    float s = std::max(std::fabs(dx), std::fabs(dy) * ratio);
    if (limit) {
        const float room_x = sx > 0.0F ? limit->x + limit->width - start.x : start.x - limit->x;
        const float room_y = sy > 0.0F ? limit->y + limit->height - start.y : start.y - limit->y;
        s = std::max(0.0F, std::min({s, room_x, room_y * ratio}));
    }
    return {start.x + sx * s, start.y + sy * s / ratio};
}

Rect resize_rect_by_handle(const Rect& b, std::uint8_t handle, Point p) {
    float left = b.x;
    float top = b.y;
    float right = b.x + b.width;
    float bottom = b.y + b.height;
    // Which sides each handle carries: left, top, right, bottom.
    static constexpr bool kSides[8][4] = {
        {true, true, false, false},  {false, true, false, false}, {false, true, true, false},
        {true, false, false, false}, {false, false, true, false}, {true, false, false, true},
        {false, false, false, true}, {false, false, true, true},
    };
    const auto& sides = kSides[std::min<std::uint8_t>(handle, 7)];
    if (sides[0]) left = p.x;
    if (sides[1]) top = p.y;
    if (sides[2]) right = p.x;
    if (sides[3]) bottom = p.y;
    return {std::min(left, right), std::min(top, bottom),
            std::max(std::fabs(right - left), kMinimumHandleSide),
            std::max(std::fabs(bottom - top), kMinimumHandleSide)};
}

} // namespace brivanta::annotation
