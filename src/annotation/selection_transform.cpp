/*
 * Turns a pointer drag into new poses for the selected objects. Every call resets the copies from
 * the start objects, then translates, scales or turns them all by one shared amount. Resizing
 * holds the handle opposite the dragged one fixed.
 */
#include "annotation/selection_transform.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/object_geometry.hpp"

namespace brivanta::annotation {

namespace {

// A shorter drag leaves the copies equal to the start objects; exactly 4 already counts.
constexpr float kDragThreshold = 4.0F;
constexpr float kRadiansToDegrees = 57.29578F;

Point handle_point(const Rect& b, std::uint8_t index) {
    const float xs[3] = {b.x, b.x + b.width / 2, b.x + b.width};
    const float ys[3] = {b.y, b.y + b.height / 2, b.y + b.height};
    // Reading order over the box with the centre left out: (0,0) (1,0) (2,0) (0,1) (2,1) (0,2) (1,2) (2,2).
    static constexpr std::uint8_t kColumn[8] = {0, 1, 2, 0, 2, 0, 1, 2};
    static constexpr std::uint8_t kRow[8] = {0, 0, 0, 1, 1, 2, 2, 2};
    const std::uint8_t i = std::min<std::uint8_t>(index, 7);
    return {xs[kColumn[i]], ys[kRow[i]]};
}

}  // namespace

float selection_scale_factor(const SelectionTransform& transform, Point pointer) {
    const auto* resize = std::get_if<ResizeTransform>(&transform);
    if (resize == nullptr) return 1.0F;
    const Point handle = handle_point(resize->box, resize->handle);
    // In this numbering 7 - i is the opposite handle: 0 pairs with 7, 1 with 6, 3 with 4.
    const Point anchor = handle_point(resize->box, static_cast<std::uint8_t>(7 - std::min<std::uint8_t>(resize->handle, 7)));
    const float dx = handle.x - anchor.x, dy = handle.y - anchor.y;
    // With a 100 by 50 box at the origin, handle 7 and pointer (200, 0), this is 20000 / 12500 =
    // 1.6. The floor of 1 avoids dividing by zero for an empty box.
    const float factor = ((pointer.x - anchor.x) * dx + (pointer.y - anchor.y) * dy) / std::max(dx * dx + dy * dy, 1.0F);
    // Dragging past the anchor gives a negative factor, which stops at 0.02 instead of mirroring
    // the objects.
    return std::min(std::max(factor, 0.02F), 64.0F);
}

void apply_selection_transform(const std::vector<SelectionItem>& start, std::vector<SelectionItem>& copies, Point press,
                               Point pointer, const SelectionTransform& transform) {
    const std::size_t count = std::min(start.size(), copies.size());
    for (std::size_t i = 0; i < count; ++i) copies[i] = start[i];
    if (std::hypot(pointer.x - press.x, pointer.y - press.y) < kDragThreshold) return;
    if (std::holds_alternative<MoveTransform>(transform)) {
        for (std::size_t i = 0; i < count; ++i) annotation_translate(copies[i].second, pointer.x - press.x, pointer.y - press.y);
    } else if (const auto* resize = std::get_if<ResizeTransform>(&transform)) {
        const Point anchor = handle_point(resize->box, static_cast<std::uint8_t>(7 - std::min<std::uint8_t>(resize->handle, 7)));
        const float factor = selection_scale_factor(transform, pointer);
        for (std::size_t i = 0; i < count; ++i) annotation_scale_about(copies[i].second, anchor, factor);
    } else {
        const auto& rotate = std::get<RotateTransform>(transform);
        const float dx = pointer.x - rotate.centre.x, dy = pointer.y - rotate.centre.y;
        // This close to the centre the angle is unstable, so the copies keep their start pose.
        if (std::hypot(dx, dy) < 1.0F) return;
        // Wraps the turn into -180 up to 180. From 170 to -170 degrees: -340 + 180 = -160, plus
        // 360 is 200, minus 180 is 20.
        float d = std::fmod(std::atan2(dy, dx) * kRadiansToDegrees - rotate.start_angle + 180.0F, 360.0F);
        if (d < 0.0F) d += 360.0F;
        d -= 180.0F;
        for (std::size_t i = 0; i < count; ++i) annotation_rotate_about(copies[i].second, rotate.centre, d);
    }
}

}  // namespace brivanta::annotation
