/*
 * Answers the canvas's questions about the editor without changing it. The gesture variant decides
 * most answers: the marquee query looks for a marquee gesture, and both radius queries go through
 * radius_drag, so they have a value under exactly the same condition.
 */
#include "canvas/editor_queries.hpp"

#include <cmath>

#include "annotation/object_geometry.hpp"

namespace brivanta::canvas {
namespace {

using annotation::Tool;

// The object gesture of a running radius drag: the press took a radius handle.
const annotation::ObjectGesture* radius_drag(const annotation::AnnotationEditor& editor) {
    // The result points into the editor and holds only until its gesture is replaced.
    const auto* gesture = std::get_if<annotation::ObjectGesture>(&editor.gesture);
    return gesture && std::holds_alternative<annotation::ObjectRadiusDrag>(gesture->grip) ? gesture : nullptr;
}

// Call this only with a gesture that radius_drag returned; for any other grip std::get throws.
std::uint64_t dragged_corner(const annotation::ObjectGesture& drag) {
    return std::get<annotation::ObjectRadiusDrag>(drag.grip).corner;
}

// min(a, b) that yields b when a is not a number.
float low(float a, float b) { return std::isnan(a) || b < a ? b : a; }

}  // namespace

std::optional<core::RectF> editor_marquee_rect(const annotation::AnnotationEditor& editor) {
    const auto* marquee = std::get_if<annotation::MarqueeGesture>(&editor.gesture);
    if (!marquee) return std::nullopt;
    const auto& a = marquee->start;
    const auto& b = marquee->current;
    // A drag from (50, 40) to (20, 60) gives x 20, y 40, width 30 and height 20.
    return core::RectF{low(a.x, b.x), low(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

std::vector<annotation::ObjectId> editor_selected_ids(const annotation::AnnotationEditor& editor) {
    return editor.multi_selection;
}

std::optional<float> editor_dragged_radius(const annotation::AnnotationEditor& editor) {
    const auto* drag = radius_drag(editor);
    if (!drag) return std::nullopt;
    // The radius is read from the working copy, not from the object in the document.
    const auto& object = drag->working;
    switch (object.tool) {
        case Tool::Rectangle:
            if (object.style.rectangle_radii) {
                const std::uint64_t corner = dragged_corner(*drag);
                return (*object.style.rectangle_radii)[corner < 4 ? corner : 0];
            }
            return object.style.radius;
        case Tool::Mosaic:
        case Tool::Blur: return object.style.effect_radius;
        default: return object.style.radius;
    }
}

std::optional<std::uint64_t> editor_dragged_corner(const annotation::AnnotationEditor& editor) {
    const auto* drag = radius_drag(editor);
    if (!drag) return std::nullopt;
    return dragged_corner(*drag);
}

bool arrow_bend_point_hit(const annotation::AnnotationEditor& editor, float x, float y, float tolerance) {
    if (!editor.selected) return false;
    const auto* arrow = annotation::document_find_object(editor.document, *editor.selected);
    // The bend is the third point, so an arrow with two points has none to hit.
    if (!arrow || arrow->tool != Tool::Arrow || arrow->points.size() <= 2) return false;
    // Points are stored unturned, so the bend is turned before it is compared with the pointer.
    const auto bend = arrow->rotation != 0 ? annotation::annotation_rotate_point(*arrow, arrow->points[2]) : arrow->points[2];
    // An offset of 3 and 4 is a distance of 5, which still hits with tolerance 5.
    return std::hypot(x - bend.x, y - bend.y) <= tolerance;
}

}  // namespace brivanta::canvas
