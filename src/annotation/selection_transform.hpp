#pragma once

#include <cstdint>
#include <utility>
#include <variant>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/object_geometry.hpp"

namespace brivanta::annotation {

using SelectionItem = std::pair<ObjectId, AnnotationObject>;

struct MoveTransform {};
struct ResizeTransform {
    std::uint8_t handle = 7;  // 0 to 7, the handle points of the box in reading order
    Rect box;                 // the selection box at the press
};
struct RotateTransform {
    float start_angle = 0.0F;  // degrees, of the pointer about the centre at the press
    Point centre;
};
using SelectionTransform = std::variant<MoveTransform, ResizeTransform, RotateTransform>;

// Rebuilds the working copies from the start objects and applies the whole drag from `press` to
// `pointer` again, so errors never accumulate and a drag back restores the objects exactly.
void apply_selection_transform(const std::vector<SelectionItem>& start, std::vector<SelectionItem>& copies, Point press,
                               Point pointer, const SelectionTransform& transform);

// The uniform factor of a resize: the pointer projected onto the dragged handle's diagonal or
// axis, within 0.02 … 64; 1 for other drags.
float selection_scale_factor(const SelectionTransform& transform, Point pointer);

}  // namespace brivanta::annotation
