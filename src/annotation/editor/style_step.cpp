/*
 * Works out new styles from steps, toggles and named controls, and answers what the property bar
 * should show for the editor's state. A StyleEdit changes a style it is handed; apply_style_edit
 * runs it on a copy of the working style and passes a real difference to editor_apply_style.
 * Stepping is separate: step_style_parameter returns a new style and leaves applying it to the
 * caller. The property bar functions read the editor without changing it, and a captured set of
 * inputs can later be compared with the editor to see whether it still holds.
 */
#include "annotation/editor/style_step.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/radius_edit.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/object_groups.hpp"
#include "annotation/style_fields.hpp"

namespace brivanta::annotation {

namespace {

// Both ends are allowed values, and lo must not be above hi, or the clamp would push a value out
// again.
struct Bounds {
    float lo = 0.0F;
    float hi = 0.0F;
};

// Written with comparisons that fail for NaN, so a NaN value passes through unchanged.
float clamp_plain(float value, Bounds b) {
    if (value < b.lo) value = b.lo;
    if (value > b.hi) value = b.hi;
    return value;
}

// Pulls a value outside the bounds back in, whatever the direction of the step. With bounds 1 to
// 20, 30 stepped by -1 becomes 20.
float step_plain(float value, Bounds b, std::int32_t step) {
    return clamp_plain(value + static_cast<float>(step), b);
}

// A value outside the bounds widens them, so a step away from them leaves it as it is.
float step_widened(float value, Bounds b, std::int32_t step) {
    // The same 30 with bounds 1 to 20 gets the range 1 to 30: a step of -1 gives 29 and a step of
    // +1 stays at 30. A value that is already out of range can thus move back gradually without
    // jumping.
    const Bounds widened{value < b.lo ? value : b.lo, value > b.hi ? value : b.hi};
    return clamp_plain(value + static_cast<float>(step), widened);
}

// The edit range of the style's value at `Member` (annotation/style_fields), for the tool.
template <auto Member>
Bounds edit_bounds(Tool tool = Tool::Rectangle) {
    // The range is dereferenced without a test, so the member must have an edit range for the tool
    // asked about.
    const ValueRange range = *style_field_at<Member>().edit_range_for(tool);
    return {static_cast<float>(range.low), static_cast<float>(range.high)};
}

// A fraction stepped as a whole percentage within its bounds.
float step_percentage(float value, Bounds fraction, std::int32_t step) {
    // Rounding first keeps steps on whole percentages: 96/255 is about 37.6 percent, counts as 38,
    // and a step of 5 gives 0.43 if the bounds allow it. Values outside the bounds are pulled in,
    // not widened.
    const float percent = std::round(value * 100.0F);
    return clamp_plain(percent + static_cast<float>(step), {fraction.lo * 100.0F, fraction.hi * 100.0F}) / 100.0F;
}

// Steps the one radius the tool uses and leaves the fields of the other kinds alone.
AnnotationStyle step_radius(AnnotationStyle style, Tool tool, std::int32_t step) {
    if (tool == Tool::Mosaic || tool == Tool::Blur) {
        style.effect_radius = step_widened(style.effect_radius, edit_bounds<&AnnotationStyle::effect_radius>(), step);
    } else if (tool == Tool::Rectangle && style.rectangle_radii) {
        // The first corner decides for all: corners 4, 8, 8, 8 stepped by 2 all become 6, provided
        // the bounds allow it, and radius follows.
        const float value =
            step_widened((*style.rectangle_radii)[0], edit_bounds<&AnnotationStyle::rectangle_radii>(), step);
        style.radius = value;
        style.rectangle_radii->fill(value);
    } else {
        style.radius = step_widened(style.radius, edit_bounds<&AnnotationStyle::radius>(), step);
    }
    return style;
}

std::size_t selection_count(const AnnotationEditor& editor) {
    return editor_selection_ids(editor).size();
}

} // namespace

// Returns a changed copy; neither the given style nor an editor is touched. A kind without a case
// gives the style back as it was.
AnnotationStyle step_style_parameter(StyleStepKind kind, const AnnotationStyle& style, Tool tool,
                                     std::int32_t step) {
    AnnotationStyle s = style;
    switch (kind) {
    case StyleStepKind::Width:
        // For the eraser and the local fill a width outside the range is pulled in at the first
        // step; other tools may keep such a width.
        s.width = (tool == Tool::Eraser || tool == Tool::LocalFill)
                      ? step_plain(s.width, edit_bounds<&AnnotationStyle::width>(tool), step)
                      : step_widened(s.width, edit_bounds<&AnnotationStyle::width>(tool), step);
        break;
    case StyleStepKind::FontSize:
        s.font_size = step_widened(s.font_size, edit_bounds<&AnnotationStyle::font_size>(), step);
        break;
    case StyleStepKind::Radius:
        return step_radius(s, tool, step);
    case StyleStepKind::Opacity:
        s.opacity = step_percentage(s.opacity, edit_bounds<&AnnotationStyle::opacity>(), step);
        break;
    case StyleStepKind::BlockSize:
        if (tool != Tool::LocalFill) {
            const Bounds b = edit_bounds<&AnnotationStyle::block_size>();
            // Added in 64 bits because the size is unsigned: size 3 with a step of -5 gives -2 and
            // is clamped to the lower bound, where unsigned arithmetic would wrap to a huge
            // number.
            const std::int64_t value = std::int64_t{s.block_size} + step;
            s.block_size = static_cast<std::uint32_t>(
                std::clamp<std::int64_t>(value, static_cast<std::int64_t>(b.lo), static_cast<std::int64_t>(b.hi)));
        }
        break;
    case StyleStepKind::OutlineWidth:
        s.text.outline_width = step_widened(s.text.outline_width, edit_bounds<&TextStyle::outline_width>(), step);
        break;
    case StyleStepKind::BackgroundOpacity:
        s.text.background_opacity =
            step_percentage(s.text.background_opacity, edit_bounds<&TextStyle::background_opacity>(), step);
        break;
    case StyleStepKind::BackgroundRadius:
        s.text.background_radius =
            step_widened(s.text.background_radius, edit_bounds<&TextStyle::background_radius>(), step);
        break;
    default:
        break;
    }
    return s;
}

// The opacity that goes with a blend when it is chosen: full for Multiply, about 0.376 for any
// other.
float highlighter_blend_opacity(HighlighterBlend blend) {
    return blend == HighlighterBlend::Multiply ? 1.0F : 96.0F / 255.0F;
}

// The edit runs on a copy, so the old working style is still there for the comparison and for the
// routing. An edit that changes nothing stops here, without a history step or a move of the change
// counter.
void apply_style_edit(AnnotationEditor& editor, const StyleEdit& edit) {
    AnnotationStyle copy = editor.working_style;
    edit(copy);
    if (!annotation_style_equals(copy, editor.working_style)) editor_apply_style(editor, copy);
}

// Sets a fixed value, so choosing it twice has no further effect, unlike the toggles below.
StyleEdit style_edit_filled(bool filled) {
    return [filled](AnnotationStyle& s) { s.filled = filled; };
}

StyleEdit style_edit_dashed(bool dashed) {
    return [dashed](AnnotationStyle& s) { s.dashed = dashed; };
}

StyleEdit style_edit_alignment(TextAlignment alignment) {
    return [alignment](AnnotationStyle& s) { s.text.alignment = alignment; };
}

// The toggle reads the value of the style it is given when it runs, not when it was made, so one
// stored edit can be used again and again.
StyleEdit style_edit_toggle_bold() {
    return [](AnnotationStyle& s) { s.bold = !s.bold; };
}

StyleEdit style_edit_toggle_italic() {
    return [](AnnotationStyle& s) { s.text.italic = !s.text.italic; };
}

StyleEdit style_edit_toggle_underline() {
    return [](AnnotationStyle& s) { s.text.underline = !s.text.underline; };
}

StyleEdit style_edit_toggle_strike() {
    return [](AnnotationStyle& s) { s.text.strike = !s.text.strike; };
}

StyleEdit style_edit_toggle_pencil_smooth() {
    return [](AnnotationStyle& s) { s.pencil_smooth = !s.pencil_smooth; };
}

StyleEdit style_edit_toggle_polyline_smooth() {
    return [](AnnotationStyle& s) { s.polyline_smooth = !s.polyline_smooth; };
}

StyleEdit style_edit_toggle_filled() {
    return [](AnnotationStyle& s) { s.filled = !s.filled; };
}

StyleEdit style_edit_highlighter_blend(HighlighterBlend blend) {
    return [blend](AnnotationStyle& s) {
        // Choosing the blend already in use must not reset an opacity that was adjusted since.
        if (s.highlighter_blend == blend) return;
        s.highlighter_blend = blend;
        s.opacity = highlighter_blend_opacity(blend);
    };
}

std::optional<StyleEdit> style_edit_for_control(std::string_view id) {
    // Built once, on the first call. The keys are views of string literals, which live as long as
    // the program, and callers get a copy of the edit.
    static const std::map<std::string_view, StyleEdit> kControls = {
        {"bold", style_edit_toggle_bold()},
        {"italic", style_edit_toggle_italic()},
        {"underline", style_edit_toggle_underline()},
        {"strike", style_edit_toggle_strike()},
        {"align-left", style_edit_alignment(TextAlignment::Left)},
        {"align-center", style_edit_alignment(TextAlignment::Center)},
        {"align-right", style_edit_alignment(TextAlignment::Right)},
        {"fill-stroke", style_edit_filled(false)},
        {"filled", style_edit_filled(true)},
        {"pencil-smooth", style_edit_toggle_pencil_smooth()},
        {"polyline-smooth", style_edit_toggle_polyline_smooth()},
    };
    const auto it = kControls.find(id);
    // An id that is not in the table gives nothing, which lets the caller tell it from a control
    // with an edit.
    if (it == kControls.end()) return std::nullopt;
    return it->second;
}

// Starts from the displayed style and not from the working one. The displayed style becomes the
// new working style as a whole, so other values in which the two differ reach the targets as well.
void set_highlighter_blend_from_style(AnnotationEditor& editor, const AnnotationStyle& displayed,
                                      HighlighterBlend blend) {
    if (displayed.highlighter_blend == blend) return;
    AnnotationStyle copy = displayed;
    copy.highlighter_blend = blend;
    copy.opacity = highlighter_blend_opacity(blend);
    editor_apply_style(editor, copy);
}

std::optional<FinishColourEdit> set_style_colour(AnnotationEditor& editor, std::uint8_t target,
                                                 std::uint32_t colour) {
    // Targets 0 and 1 and the default case change the editor at once. Targets 3 and 4 leave it
    // untouched and hand the colour back for the caller to apply.
    switch (target) {
    case 0:
        editor_apply_color(editor, colour);
        return std::nullopt;
    case 1: {
        AnnotationStyle copy = editor.working_style;
        copy.text.outline_color = colour;
        editor_apply_style(editor, copy);
        return std::nullopt;
    }
    case 3:
    case 4:
        // The top byte is forced to FF whatever came in: 0x80123456 becomes 0xFF123456. The flag
        // tells target 3 from target 4.
        return FinishColourEdit{target == 3, 0xFF000000U | (colour & 0xFFFFFFU)};
    default: {
        AnnotationStyle copy = editor.working_style;
        copy.text.background_color = colour;
        editor_apply_style(editor, copy);
        return std::nullopt;
    }
    }
}

// The focused object's kind goes before the chosen tool, so the controls follow what is being
// edited.
Tool editor_tool_in_focus(const AnnotationEditor& editor) {
    const AnnotationObject* focused = editor_focused_object(editor);
    return focused != nullptr ? focused->tool : editor.tool;
}

PropertyBarContext property_bar_context(const AnnotationEditor& editor, Tool tool) {
    PropertyBarContext context;
    context.tool = tool;
    context.selection_count = selection_count(editor);
    const AnnotationObject* focused = editor_focused_object(editor);
    const RadiusSummary summary = editor_selection_style_summary(editor);
    context.radius_value_count = summary.values.size();
    // From two selected objects on, their kinds no longer matter. For a single focused object four
    // kinds go without these controls.
    if (context.selection_count >= 2) {
        context.object_controls = true;
    } else if (focused != nullptr) {
        const Tool t = focused->tool;
        context.object_controls =
            t != Tool::Arrow && t != Tool::Polyline && t != Tool::Watermark && t != Tool::Serial;
    }
    context.text_edit_open = editor.text_edit.has_value();
    if (tool == Tool::Text) {
        context.text_object_idle =
            focused != nullptr && !editor.text_edit &&
            (focused->tool == Tool::Text || focused->tool == Tool::Watermark);
    }
    // More than two points means the arrow has at least one point between its ends.
    if (tool == Tool::Arrow) context.polyline_arrow = focused != nullptr && focused->points.size() > 2;
    const bool radius_tool = tool == Tool::Rectangle || tool == Tool::Mosaic ||
                             tool == Tool::HighlighterRect || tool == Tool::Blur ||
                             tool == Tool::Spotlight;
    // Shown when the selection has a radius value, or when nothing is selected and the tool itself
    // has a radius. Selected objects without a radius hide it even under such a tool.
    context.radius_control =
        context.radius_value_count != 0 || (summary.selection_count == 0 && radius_tool);
    return context;
}

// The values are given by position, so their order has to match the members of PropertyBarInputs.
PropertyBarInputs capture_property_bar_inputs(const AnnotationEditor& editor) {
    return {editor.working_style,       editor_selection_ids(editor), editor.document.revision,
            editor.document.change_stamp, editor.change_counter,       editor.area,
            editor.tool};
}

// Has to cover every value captured above, or a change in the one left out would go unnoticed. The
// plain number and tool comparisons come first, so the selection list is often not built at all.
bool property_bar_inputs_current(const PropertyBarInputs& inputs, const AnnotationEditor& editor) {
    return inputs.revision == editor.document.revision && inputs.tool == editor.tool &&
           annotation_style_equals(inputs.working_style, editor.working_style) &&
           inputs.selection == editor_selection_ids(editor) &&
           inputs.change_stamp == editor.document.change_stamp &&
           inputs.change_counter == editor.change_counter && inputs.area == editor.area;
}

// Actions without a case count as enabled. For 40 a single grouped object in the selection is
// enough.
bool arrange_action_enabled(const AnnotationEditor& editor, std::uint8_t action) {
    switch (action) {
    case 39:
        return editor_can_group(editor);
    case 40: {
        const std::vector<ObjectId> ids = editor_selection_ids(editor);
        return std::any_of(ids.begin(), ids.end(),
                           [&](ObjectId id) { return editor_object_is_grouped(editor, id); });
    }
    case 41:
        return editor_can_ungroup(editor);
    case 42:
    case 43:
        return !editor_current_scope(editor).empty();
    default:
        return true;
    }
}

// A selection shows the controls whatever the tool; without one, the three tools named below hide
// them.
bool pin_style_controls_shown(const AnnotationEditor& editor, bool editing_started) {
    if (!editing_started) return false;
    if (selection_count(editor) > 0) return true;
    const Tool tool = editor_tool_in_focus(editor);
    return tool != Tool::Crop && tool != Tool::Edit && tool != Tool::SmartMosaic;
}

std::optional<LongClipBarAnchor> long_clip_property_bar_anchor(const AnnotationEditor& editor,
                                                               bool mask_present,
                                                               float window_width,
                                                               float window_height,
                                                               bool side_panel_open) {
    if (!mask_present) return std::nullopt;
    // Sizes below 1, including zero and negative ones, count as 1.
    const float w = std::max(window_width, 1.0F);
    const float h = std::max(window_height, 1.0F);
    // An open side panel takes up room just in windows at least 760 wide.
    const float side = w >= 760.0F && side_panel_open ? 284.0F : 0.0F;
    LongClipBarAnchor anchor;
    // Never negative: with the panel 284 - 28 leaves 256, without it the limit is 0.
    anchor.limit = std::max(side - 28.0F, 0.0F);
    anchor.x = w - side + 14.0F;
    // The first part follows half the free height, held between 0 and 48. A height of 700 gives 48
    // and y = 99; a height of 100 gives 18 and y = 69.
    anchor.y = std::max(std::min((h - 64.0F) * 0.5F, 48.0F), 0.0F) + 14.0F + 37.0F;
    // Several selected objects have no common kind to go by, so Rectangle stands for them.
    anchor.tool = selection_count(editor) >= 2 ? Tool::Rectangle : editor_tool_in_focus(editor);
    return anchor;
}

} // namespace brivanta::annotation
