#include "annotation/editor/wheel.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/radius_edit.hpp"
#include "annotation/editor/radius_handle.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/target_edit.hpp"

namespace brivanta::annotation {

namespace {

bool is_radius_tool(Tool tool) {
    return tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect ||
           tool == Tool::Blur || tool == Tool::Spotlight;
}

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

bool area_usable(const AnnotationEditor& editor) {
    return editor.area && editor.canvas.x == 0 && editor.canvas.y == 0 && editor.canvas.width > 0 &&
           editor.canvas.height > 0 && area_fits_canvas(*editor.area, editor.canvas);
}

void set_area(AnnotationEditor& editor, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom) {
    editor.area = EditorRect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                             static_cast<std::uint32_t>(right - left),
                             static_cast<std::uint32_t>(bottom - top)};
}

bool step_area_edges(AnnotationEditor& editor, std::int32_t steps, PixelPoint pointer,
                     float tolerance) {
    if (!std::holds_alternative<std::monostate>(editor.gesture) || !editor.area) return false;
    const EditorRect before = *editor.area;
    const std::int64_t width = editor.canvas.width;
    const std::int64_t height = editor.canvas.height;
    std::int64_t left = before.x;
    std::int64_t top = before.y;
    std::int64_t right = left + before.width;
    std::int64_t bottom = top + before.height;
    const std::uint8_t edges = area_handle_at(before, pointer, tolerance);
    if (edges != 0) {
        // Each side is clamped against the other's old value, in this order.
        if ((edges & kAreaEdgeLeft) != 0) left = std::clamp<std::int64_t>(left - steps, 0, std::max<std::int64_t>(right - 1, 0));
        if ((edges & kAreaEdgeRight) != 0) right = std::clamp<std::int64_t>(right + steps, left + 1, std::max(width, left + 1));
        if ((edges & kAreaEdgeTop) != 0) top = std::clamp<std::int64_t>(top - steps, 0, std::max<std::int64_t>(bottom - 1, 0));
        if ((edges & kAreaEdgeBottom) != 0) bottom = std::clamp<std::int64_t>(bottom + steps, top + 1, std::max(height, top + 1));
    } else if (pointer.x >= left && pointer.x < right && pointer.y >= top && pointer.y < bottom) {
        const std::int64_t grow_room = std::min({left, top, width - right, height - bottom});
        const std::int64_t shrink_room = -((std::min<std::int64_t>(before.width, before.height) - 1) / 2);
        const std::int64_t n = std::clamp<std::int64_t>(steps, std::min<std::int64_t>(shrink_room, 0),
                                                        std::max<std::int64_t>(grow_room, 0));
        left -= n;
        top -= n;
        right += n;
        bottom += n;
    } else {
        return false;
    }
    set_area(editor, left, top, right, bottom);
    if (*editor.area == before) return false;
    editor.lasso_result.reset();
    ++editor.change_counter;
    return true;
}

bool step_radius(AnnotationEditor& editor, std::int32_t steps) {
    if (const AnnotationObject* focused = editor_focused_object(editor);
        focused != nullptr && annotation_supports_radius(*focused)) {
        const AnnotationStyle stepped = step_corner_radius(focused->style, focused->tool, steps);
        editor_remember_tool_radius(editor, style_adjustable_radius(focused->tool, stepped));
    }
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

StyleStepKind editor_wheel_target(const AnnotationEditor& editor, bool shift, bool ctrl) {
    const AnnotationObject* focused = editor_focused_object(editor);
    Tool tool = focused != nullptr ? focused->tool : editor.tool;
    bool radius_capable = false;
    if (shift) {
        if (!editor_selection_style_summary(editor).values.empty()) return StyleStepKind::Radius;
        radius_capable = focused == nullptr || annotation_supports_radius(*focused);
    }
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
    editor.style_merge_token = merge_key;
    bool changed = false;
    if (target == StyleStepKind::Radius) {
        changed = step_radius(editor, steps);
    } else {
        const AnnotationObject* focused = editor_focused_object(editor);
        const Tool tool = focused != nullptr ? focused->tool : editor.tool;
        const AnnotationStyle stepped = step_style_parameter(target, editor.working_style, tool, steps);
        changed = !annotation_style_equals(stepped, editor.working_style);
        if (changed) editor_apply_style(editor, stepped);
    }
    editor.style_merge_token = saved;
    return changed;
}

bool editor_grow_area(AnnotationEditor& editor, std::int32_t steps) {
    if (!std::holds_alternative<std::monostate>(editor.gesture) || editor.text_edit ||
        editor.lasso_result || editor.watermark.input_text || !area_usable(editor)) {
        return false;
    }
    const EditorRect a = *editor.area;
    const std::int64_t cw = editor.canvas.width;
    const std::int64_t ch = editor.canvas.height;
    std::int64_t x = a.x;
    std::int64_t y = a.y;
    std::int64_t w = a.width;
    std::int64_t h = a.height;
    if (steps > 0) {
        w = std::min(cw, w + 2 * std::int64_t{steps});
        h = std::min(ch, h + 2 * std::int64_t{steps});
        x = std::clamp<std::int64_t>(x - steps, 0, cw - w);
        y = std::clamp<std::int64_t>(y - steps, 0, ch - h);
    } else if (steps < 0) {
        const std::int64_t f = std::min({-std::int64_t{steps}, (w - 1) / 2, (h - 1) / 2});
        w -= 2 * f;
        h -= 2 * f;
        x += f;
        y += f;
    }
    const EditorRect grown{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                           static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
    if (grown == a) return false;
    editor.area = grown;
    ++editor.change_counter;
    return true;
}

} // namespace brivanta::annotation
