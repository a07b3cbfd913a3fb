/*
 * Decides what a wheel movement adjusts and carries out the adjustment. The target comes from the
 * focused object's tool, or from the current tool when nothing is focused, together with the
 * modifier keys. The caller then passes that target back with a step count, and the work goes to
 * the area's edges, the corner radii or the working style. Growing the whole area is a separate
 * entry that does not use a target.
 */
#include "annotation/editor/wheel.hpp"

#include "annotation/editor/radius_edit.hpp"
#include "annotation/editor/radius_handle.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/target_edit.hpp"
#include "area_selection/steps.hpp"

namespace brivanta::annotation {

namespace {

bool is_radius_tool(Tool tool) {
    return tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect ||
           tool == Tool::Blur || tool == Tool::Spotlight;
}

// Tools not listed get nothing with Ctrl; there is no fall back to the plain target.
StyleStepKind ctrl_target(Tool tool) {
    switch (tool) {
    case Tool::Mosaic:
    case Tool::Blur:
    case Tool::MosaicBrush:
    case Tool::BlurBrush:
        return StyleStepKind::BlockSize;
    case Tool::Spotlight:
        return StyleStepKind::Width;
    default:
        return StyleStepKind::None;
    }
}

// Width is the fallback, so a tool that should not step its width has to be listed here.
StyleStepKind plain_target(Tool tool) {
    switch (tool) {
    case Tool::Crop:
        return StyleStepKind::Area;
    case Tool::Edit:
    case Tool::Lasso:
        return StyleStepKind::None;
    case Tool::Mosaic:
    case Tool::Blur:
    case Tool::SmartMosaic:
        return StyleStepKind::BlockSize;
    case Tool::HighlighterRect:
    case Tool::Spotlight:
        return StyleStepKind::Opacity;
    case Tool::Text:
    case Tool::Watermark:
    case Tool::Serial:
        return StyleStepKind::FontSize;
    default:
        return StyleStepKind::Width;
    }
}

bool step_area_edges(AnnotationEditor& editor, std::int32_t steps, PixelPoint pointer,
                     float tolerance) {
    // Edges move only while no gesture is running, since a gesture may be working on the same
    // area.
    if (!std::holds_alternative<std::monostate>(editor.gesture) || !editor.area) return false;
    const auto stepped =
        area_selection::step_area(*editor.area, pointer, steps, tolerance, editor.canvas);
    if (!stepped || *stepped == *editor.area) return false;
    editor.area = stepped;
    // A lasso result does not outlive a stepped area; `editor_grow_area` instead declines while
    // there is one.
    editor.lasso_result.reset();
    ++editor.change_counter;
    return true;
}

bool step_radius(AnnotationEditor& editor, std::int32_t steps) {
    if (const AnnotationObject* focused = editor_focused_object(editor);
        focused != nullptr && annotation_supports_radius(*focused)) {
        // The remembered radius is worked out before the targets change. Taken afterwards, it
        // would start from the stepped style and come out one round of steps too far.
        const AnnotationStyle stepped = step_corner_radius(focused->style, focused->tool, steps);
        editor_remember_tool_radius(editor, style_adjustable_radius(focused->tool, stepped));
    }
    // Each target steps from its own radii, so objects with different corners keep their
    // differences instead of taking the focused object's value.
    const bool changed = editor_change_targets(editor, [&](AnnotationObject& object) {
        if (annotation_supports_radius(object))
            object.style = step_corner_radius(object.style, object.tool, steps);
    });
    if (const AnnotationObject* focused = editor_focused_object(editor);
        focused != nullptr && annotation_supports_radius(*focused)) {
        style_take_object_radii(editor.working_style, *focused);
    }
    return changed;
}

} // namespace

// Shift is tested first, so a selection with summary values gives Radius whatever the tool. With
// Spotlight as the tool and nothing focused or selected, the plain wheel gives Opacity, Ctrl gives
// Width and Shift gives Radius.
StyleStepKind editor_wheel_target(const AnnotationEditor& editor, bool shift, bool ctrl) {
    const AnnotationObject* focused = editor_focused_object(editor);
    Tool tool = focused != nullptr ? focused->tool : editor.tool;
    bool radius_capable = false;
    if (shift) {
        if (!editor_selection_style_summary(editor).values.empty()) return StyleStepKind::Radius;
        radius_capable = focused == nullptr || annotation_supports_radius(*focused);
    }
    // These two tools ignore Ctrl; through `ctrl_target` they would end up with None.
    if (tool == Tool::SmartMosaic) return StyleStepKind::BlockSize;
    if (tool == Tool::LocalFill) return StyleStepKind::Width;
    if (radius_capable && is_radius_tool(tool)) return StyleStepKind::Radius;
    if (ctrl) return ctrl_target(tool);
    return plain_target(tool);
}

bool editor_wheel_adjust(AnnotationEditor& editor, StyleStepKind target, std::int32_t steps,
                         std::optional<std::uint64_t> merge_key, PixelPoint pointer,
                         float tolerance) {
    if (steps == 0 || target == StyleStepKind::None) return false;
    if (target == StyleStepKind::Area) return step_area_edges(editor, steps, pointer, tolerance);
    const std::optional<std::uint64_t> saved = editor.style_merge_token;
    // The key is lent to the style route for this one call and the former token put back below, so
    // later style changes do not join the wheel's step.
    editor.style_merge_token = merge_key;
    bool changed = false;
    if (target == StyleStepKind::Radius) {
        changed = step_radius(editor, steps);
    } else {
        const AnnotationObject* focused = editor_focused_object(editor);
        const Tool tool = focused != nullptr ? focused->tool : editor.tool;
        const AnnotationStyle stepped = step_style_parameter(target, editor.working_style, tool, steps);
        // Compared before applying, because the working style may itself change in the call; an
        // equal style applies nothing.
        changed = !annotation_style_equals(stepped, editor.working_style);
        if (changed) editor_apply_style(editor, stepped);
    }
    editor.style_merge_token = saved;
    return changed;
}

bool editor_grow_area(AnnotationEditor& editor, std::int32_t steps) {
    if (!std::holds_alternative<std::monostate>(editor.gesture) || editor.text_edit ||
        editor.lasso_result || editor.watermark.input_text || !editor.area) {
        return false;
    }
    const auto grown = area_selection::grow_area(*editor.area, steps, editor.canvas);
    if (!grown || *grown == *editor.area) return false;
    editor.area = grown;
    ++editor.change_counter;
    return true;
}

} // namespace brivanta::annotation
