#pragma once

#include <cstdint>
#include <optional>

#include "annotation/editor/style_step.hpp"

namespace brivanta::annotation {

// Over the image the wheel steps what the user works on: a style value of the tool or the
// focused object, the area's edges, or the whole area. The host turns the wheel's notches into
// whole steps, asks for the target, and hands the steps over with its gesture counter as the merge
// key, so one wheel gesture is one history step.

// What the wheel adjusts here; `StyleStepKind::None` when nothing.
StyleStepKind editor_wheel_target(const AnnotationEditor& editor, bool shift, bool ctrl);

// Steps the target: the area's edges under the pointer (or all four from inside), the radii of
// what is being worked on, or a style value applied through the style route. True when the
// style or the area changed. This is also the editor's style step for the parameter controls.
bool editor_wheel_adjust(AnnotationEditor& editor, StyleStepKind target, std::int32_t steps,
                         std::optional<std::uint64_t> merge_key, PixelPoint pointer,
                         float tolerance);

// Grows (or, with negative steps, shrinks) every side of the area by the steps.
bool editor_grow_area(AnnotationEditor& editor, std::int32_t steps);

} // namespace brivanta::annotation
