/*
 * Computes where an object's corner-radius handles sit, turns a pointer's travel into a new
 * radius, and writes a radius back into the object. `radius_drag_delta` measures a distance along
 * a corner's diagonal, the kind of distance `radius_drag_value` adds to the current radius and
 * limits. `object_corner_radius` and `annotation_set_corner_radius` choose the same style field
 * for a given tool and corner, and must stay in step. The rest steps the radii of a style and
 * keeps the texts of the four-corner input, linked or separate.
 */
#include "annotation/editor/radius_handle.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/edit_geometry.hpp"
#include "annotation/editor/style_step.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

// The share of a 45° diagonal that falls on one axis: 10 along the diagonal is about 7.07 in x and
// in y.
constexpr float kHalfRoot2 = 0.70710677F;
constexpr float kRoot2 = 1.4142135F;

} // namespace

// A corner number above 3 reads the last corner, so the index stays inside the array.
float object_corner_radius(const AnnotationObject& object, std::uint64_t corner) {
    const AnnotationStyle& s = object.style;
    if (object.tool == Tool::Mosaic || object.tool == Tool::Blur) return s.effect_radius;
    if (object.tool == Tool::Rectangle && s.rectangle_radii)
        return (*s.rectangle_radii)[std::min<std::uint64_t>(corner, 3)];
    return s.radius;
}

std::vector<RadiusHandle> radius_handle_positions(const AnnotationObject& object, float x) {
    if (!annotation_supports_radius(object) || !std::isfinite(x) || !(x > 0.0F)) return {};
    std::array<float, 4> radii{};
    for (std::uint64_t i = 0; i < 4; ++i) {
        radii[i] = object_corner_radius(object, i);
        if (!std::isfinite(radii[i])) return {};
    }
    const Rect b = annotation_bounds(object);
    if (!std::isfinite(object.rotation) || !rect_is_finite(b)) return {};
    // With `x` = 6, `u` is 1, `near` 18 and `gap` 14. `reach` is the diagonal distance at which
    // neighbouring handles across the shorter side are exactly `gap` apart, so a shorter side
    // below about 39.5 pixels has no room and gives no handles.
    const float s = std::min(b.width, b.height);
    const float u = x / 6.0F;
    const float near = 18.0F * u;
    const float gap = 2.0F * u + 2.0F * x;
    const float reach = (s * 0.5F - 0.5F * gap) * kRoot2;
    if (near > reach) return {};
    std::array<float, 4> inset{};
    for (std::size_t i = 0; i < 4; ++i) {
        // The handle sits `near` beyond the radius along the diagonal, but not past `reach`. With
        // `x` = 6, a shorter side of 100 and a radius of 10, `along` is 28 and the handle lies
        // about 19.8 pixels in from both sides. A negative radius counts as 0.
        const float r = std::max(radii[i], 0.0F);
        const float along = std::min(reach, std::min(s * 0.5F, r) + near);
        inset[i] = along * kHalfRoot2;
        if (inset[i] < 5.0F * u) return {};
    }
    // The order must match the corner numbers, clockwise from the top left, because the index
    // becomes `RadiusHandle::corner`.
    const std::array<Point, 4> upright = {{
        {b.x + inset[0], b.y + inset[0]},
        {b.x + b.width - inset[1], b.y + inset[1]},
        {b.x + b.width - inset[2], b.y + b.height - inset[2]},
        {b.x + inset[3], b.y + b.height - inset[3]},
    }};
    std::vector<RadiusHandle> handles;
    const std::vector<Point> outline = annotation_path_points(object);
    // Slightly less than `gap`, so that rounding does not reject handles placed exactly `gap`
    // apart.
    const float limit = gap - 0.001F * u;
    for (std::uint64_t i = 0; i < 4; ++i) {
        const Point p = annotation_rotate_point(object, upright[i]);
        const auto crowds = [&](Point q) { return std::hypot(p.x - q.x, p.y - q.y) < limit; };
        // One crowded handle drops the whole set, so callers get four handles or none.
        if (std::any_of(outline.begin(), outline.end(), crowds)) return {};
        for (const RadiusHandle& earlier : handles) {
            if (crowds(earlier.position)) return {};
        }
        handles.push_back({i, p});
    }
    return handles;
}

float radius_drag_delta(std::uint64_t corner, const AnnotationObject& object, Point press,
                        Point current) {
    // Both points go back to the unrotated frame, where the inward diagonals have fixed signs
    // whatever the object's rotation.
    const Point p = annotation_unrotate_point(object, press);
    const Point q = annotation_unrotate_point(object, current);
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    float along = 0.0F;
    switch (corner) {
    // With y growing downwards, inward from the top left is right and down: a move by (10, 10)
    // gives 20 and, after scaling, about 14.1, the length of the move. A move by (10, -10) runs
    // across the diagonal and gives 0.
    case 0: along = dx + dy; break;
    case 1: along = dy - dx; break;
    case 2: along = -dx - dy; break;
    case 3: along = dx - dy; break;
    default: return 0.0F;
    }
    const float result = along * kHalfRoot2;
    return std::isfinite(result) ? result : 0.0F;
}

float radius_drag_value(const AnnotationObject& object, std::uint64_t corner, float distance) {
    if (object.tool == Tool::Rectangle && object.style.rectangle_radii && corner > 3)
        return (*object.style.rectangle_radii)[0];
    const float start = object_corner_radius(object, corner);
    const Rect b = annotation_bounds(object);
    if (!annotation_supports_radius(object) || !std::isfinite(start) || !std::isfinite(distance) ||
        !rect_is_finite(b)) {
        return start;
    }
    // A side of 60 and a start of 10 give a cap of 30, so a drag of 35 ends at 30. A start of 70
    // on the same object makes the cap 70: the radius can shrink but not grow, and does not jump
    // when the drag begins.
    const float c = std::max(start, 0.0F);
    const float cap = std::max(c, std::min(50.0F, std::max(std::min(b.width, b.height), 0.0F) * 0.5F));
    return std::min(cap, std::max(0.0F, c + distance));
}

void annotation_set_corner_radius(AnnotationObject& object, std::uint64_t corner, float radius) {
    AnnotationStyle& s = object.style;
    if (object.tool == Tool::Mosaic || object.tool == Tool::Blur) {
        s.effect_radius = radius;
    } else if (object.tool == Tool::Rectangle && s.rectangle_radii) {
        (*s.rectangle_radii)[std::min<std::uint64_t>(corner, 3)] = radius;
        // The common radius follows corner 0 while per-corner radii exist; `step_corner_radius`
        // keeps the same rule.
        s.radius = (*s.rectangle_radii)[0];
    } else {
        s.radius = radius;
    }
}

AnnotationStyle step_corner_radius(const AnnotationStyle& style, Tool tool, std::int32_t step) {
    if (tool != Tool::Rectangle || !style.rectangle_radii)
        return step_style_parameter(StyleStepKind::Radius, style, tool, step);
    std::array<float, 4> corners = *style.rectangle_radii;
    // Each corner is stepped as the common radius of a plain style without per-corner radii, so it
    // follows the ordinary step rule from its own value.
    for (float& corner : corners) {
        AnnotationStyle plain;
        plain.radius = corner;
        corner = step_style_parameter(StyleStepKind::Radius, plain, Tool::Rectangle, step).radius;
    }
    if (corners == *style.rectangle_radii) return style;
    AnnotationStyle result = style;
    result.rectangle_radii = corners;
    result.radius = corners[0];
    return result;
}

void corner_input_set_text(CornerRadiusInput& input, const std::string& text) {
    // While linked, the four texts are kept identical, whichever corner is selected.
    if (input.linked) {
        input.texts.fill(text);
    } else {
        input.texts[std::min<std::uint64_t>(input.selected, 3)] = text;
    }
}

void corner_input_set_linked(CornerRadiusInput& input, bool linked) {
    // Linking spreads the selected corner's text: 4, 8, 12, 16 with corner 2 selected becomes four
    // times 12. The test needs the old `linked`, so it comes before the assignment; unlinking
    // leaves the texts as they are.
    if (linked && !input.linked) input.texts.fill(input.texts[std::min<std::uint64_t>(input.selected, 3)]);
    input.linked = linked;
    input.changed = true;
}

} // namespace brivanta::annotation
