/*
 * Translates window pointer events into canvas points for the editor and guards them with the
 * layer's flags. A press is taken only inside the drawable area and raises `pointer_pressed`;
 * while that flag is up, moves and the release are accepted from anywhere, held to the area's
 * border, and the release lowers it. Property edits start from the style source, which exists only
 * between presses, so a style change made here never lands in the middle of a drag.
 */
#include "annotation/editor/markup_layer.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/style_application.hpp"

namespace brivanta::annotation {

namespace {

// With origin (100, 50), the window point (130, 80) becomes the canvas point (30, 30).
Point canvas_point(const MarkupLayerState& layer, Point window) {
    return {window.x - static_cast<float>(layer.origin.x), window.y - static_cast<float>(layer.origin.y)};
}

// The sum is taken in 64 bits, so a large x plus width does not wrap before the conversion. x = 10
// and width = 200 give 210, the first x outside the area.
float far_x(const MarkupLayerState& layer) {
    return static_cast<float>(std::int64_t{layer.area.x} + layer.area.width);
}

float far_y(const MarkupLayerState& layer) {
    return static_cast<float>(std::int64_t{layer.area.y} + layer.area.height);
}

// Raised to the near edge first, then lowered to the far edge.
Point clamp_to_area(const MarkupLayerState& layer, Point p) {
    // The far edge itself is a possible result, although a press must lie before it: with x = 10
    // and width = 200, a drag to 500 gives 210 and one to 3 gives 10.
    return {std::min(std::max(p.x, static_cast<float>(layer.area.x)), far_x(layer)),
            std::min(std::max(p.y, static_cast<float>(layer.area.y)), far_y(layer))};
}

bool finite_point(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

} // namespace

bool markup_pointer_down(MarkupLayerState& layer, AnnotationEditor& editor, Point window,
                         float tolerance, const PointerModifiers& modifiers) {
    // These refusals come before any change, so a second press during a drag leaves the running
    // gesture as it is.
    if (!layer.enabled || layer.pointer_pressed || layer.property_change_pending ||
        !std::isfinite(tolerance) || !(tolerance > 0.0F) || !finite_point(window)) {
        return false;
    }
    const Point p = canvas_point(layer, window);
    // Near edges count as inside and far edges do not, so an area without width or height takes no
    // press.
    if (!(p.x >= static_cast<float>(layer.area.x) && p.x < far_x(layer) &&
          p.y >= static_cast<float>(layer.area.y) && p.y < far_y(layer))) {
        return false;
    }
    ++layer.edit_serial;
    layer.shared_flag = false;
    layer.pointer_pressed = true;
    editor_pointer_down(editor, {std::min(p.x, far_x(layer)), std::min(p.y, far_y(layer))}, tolerance,
                        modifiers.shift);
    return true;
}

bool markup_pointer_move(MarkupLayerState& layer, AnnotationEditor& editor, Point window) {
    // A non-finite point is skipped while the press stays up; the next finite one continues the
    // drag.
    if (!layer.enabled || !layer.pointer_pressed || !finite_point(window)) return false;
    editor_pointer_move(editor, clamp_to_area(layer, canvas_point(layer, window)));
    return true;
}

bool markup_pointer_up(MarkupLayerState& layer, AnnotationEditor& editor, Point window) {
    if (!layer.enabled || !layer.pointer_pressed) return false;
    // Lowered before the point is checked, because a press left up would make every later press be
    // refused.
    layer.pointer_pressed = false;
    if (!finite_point(window)) {
        layer.property_change_pending = false;
        ++layer.edit_serial;
        editor_end_gesture(editor);
        return false;
    }
    editor_pointer_up(editor, clamp_to_area(layer, canvas_point(layer, window)));
    return true;
}

// Does not ask for `enabled`. A running drag is abandoned before the deletion, and with the press
// flag down the release that follows returns false.
void markup_delete(MarkupLayerState& layer, AnnotationEditor& editor) {
    layer.property_change_pending = false;
    ++layer.edit_serial;
    layer.pointer_pressed = false;
    editor_end_gesture(editor);
    layer.shared_flag = false;
    editor_delete_selection(editor);
}

bool markup_has_selection(const AnnotationEditor& editor) { return !editor_selection_ids(editor).empty(); }

std::optional<std::pair<Tool, AnnotationStyle>> markup_style_source(const MarkupLayerState& layer,
                                                                    const AnnotationEditor& editor) {
    if (!layer.enabled || layer.pointer_pressed || layer.property_change_pending) return std::nullopt;
    // A focused object outranks the current tool: with Pen active and a Rectangle focused, the
    // result is Rectangle with that object's style. A focused Text object gives no source, even
    // though Pen alone would.
    const AnnotationObject* focused = editor_focused_object(editor);
    const Tool tool = focused != nullptr ? focused->tool : editor.tool;
    const bool source = tool == Tool::Rectangle || tool == Tool::Arrow || tool == Tool::Pen ||
                        tool == Tool::Highlighter || (tool == Tool::Edit && markup_has_selection(editor));
    if (!source) return std::nullopt;
    return std::pair{tool, focused != nullptr ? focused->style : editor.working_style};
}

MarkupWidthRange markup_width_range(Tool tool) {
    return tool == Tool::Highlighter ? MarkupWidthRange{4.0F, 48.0F} : MarkupWidthRange{};
}

bool markup_apply_properties(MarkupLayerState& layer, AnnotationEditor& editor,
                             const MarkupPropertyRequest& request) {
    const auto source = markup_style_source(layer, editor);
    if (!source) return false;
    const auto& [tool, style] = *source;
    const MarkupWidthRange range = markup_width_range(tool);
    layer.shared_flag = false;
    std::uint32_t fields = 0;
    // Changes gather in this copy, so a request with a valid colour and a non-finite width fails
    // without the colour reaching the editor.
    AnnotationStyle next = style;
    if (request.color) {
        if (*request.color > 0xFFFFFF) return false;
        next.color = *request.color;
        fields |= kStyleFieldColor;
    }
    if (request.width) {
        if (!std::isfinite(*request.width)) return false;
        // For a Highlighter 60 becomes 48 and 2 becomes 4. The clamped value is what gets
        // compared, so asking for 60 at width 48 marks no width change.
        next.width = std::clamp(*request.width, range.min, range.max);
        if (next.width != style.width) fields |= kStyleFieldWidth;
    }
    if (request.opacity) {
        if (!std::isfinite(*request.opacity)) return false;
        next.opacity = std::clamp(*request.opacity, 0.0F, 1.0F);
        if (next.opacity != style.opacity) fields |= kStyleFieldOpacity;
    }
    if (tool == Tool::Highlighter) {
        next.highlighter_blend = HighlighterBlend::Alpha;
        fields |= kStyleFieldBlend;
    }
    // `fields` can be 0 here; true means the request was valid, not that something changed.
    editor_apply_style_fields(editor, next, fields);
    return true;
}

} // namespace brivanta::annotation
