#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// The one style value a wheel step, an editor step or a parameter control changes. The same byte
// names the wheel's target; `None` is the wheel's "nothing here" (its owner may then grow the
// whole area on its own).
enum class StyleStepKind : std::uint8_t {
    Width = 0,
    FontSize = 1,
    Radius = 2,
    Opacity = 3,
    BlockSize = 4,
    Area = 5,
    OutlineWidth = 6,
    BackgroundOpacity = 7,
    BackgroundRadius = 8,
    None = 9,
};

// A copy of the style with the kind's value stepped and clamped by the tool's bounds; values
// already outside widened bounds are not pulled back. Area, None and unknown kinds change
// nothing; a NaN value stays NaN.
AnnotationStyle step_style_parameter(StyleStepKind kind, const AnnotationStyle& style, Tool tool,
                                     std::int32_t step);

// The opacity a highlighter takes with a blend: opaque for Multiply, 96/255 for Alpha (the byte
// the stored presets hold).
float highlighter_blend_opacity(HighlighterBlend blend);

// A change of one or a few fields of a style, as the property controls carry them.
using StyleEdit = std::function<void(AnnotationStyle&)>;

// Copies the working style, lets the edit change it, and applies it only when it differs.
void apply_style_edit(AnnotationEditor& editor, const StyleEdit& edit);

// The fixed edits of the property bar and its popups.
StyleEdit style_edit_filled(bool filled);
StyleEdit style_edit_dashed(bool dashed);
StyleEdit style_edit_alignment(TextAlignment alignment);
StyleEdit style_edit_toggle_bold();
StyleEdit style_edit_toggle_italic();
StyleEdit style_edit_toggle_underline();
StyleEdit style_edit_toggle_strike();
StyleEdit style_edit_toggle_pencil_smooth();
StyleEdit style_edit_toggle_polyline_smooth();
StyleEdit style_edit_toggle_filled();
// Sets the blend with its opacity; nothing when the blend is already that value.
StyleEdit style_edit_highlighter_blend(HighlighterBlend blend);

// The edit behind a property control id ("bold", "italic", "underline", "strike", "align-left",
// "align-center", "align-right", "fill-stroke", "filled", "pencil-smooth", "polyline-smooth").
std::optional<StyleEdit> style_edit_for_control(std::string_view id);

// The same blend rule against the style the property bar shows, applied without a further
// equality test.
void set_highlighter_blend_from_style(AnnotationEditor& editor, const AnnotationStyle& displayed,
                                      HighlighterBlend blend);

// A colour the picker chose for the selection finish: the border (flag 1) or the shadow (flag 0),
// the colour with alpha 0xFF. The host applies it to its finish style.
struct FinishColourEdit {
    bool border = false;
    std::uint32_t argb = 0;
};

// Target 0 the colour, 1 the text outline colour, 2 (and above 4) the text background colour;
// 3 and 4 are the finish border and shadow, handed back to the host.
std::optional<FinishColourEdit> set_style_colour(AnnotationEditor& editor, std::uint8_t target,
                                                 std::uint32_t colour);

// The property bar's menus and popups; one is open at a time.
enum class PropertyMenu : std::uint8_t {
    None = 0,
    Tools = 1,
    Actions = 2,
    Width = 3,
    Font = 4,
    Opacity = 5,
    Radius = 6,
    Arrow = 7,
    Block = 8,
    FontFamily = 9,
    TextFormat = 10,
    Finish = 11,
    SelectionSize = 12,
    Help = 13,
    TextOutline = 14,
    TextBackgroundAlpha = 15,
    TextBackgroundRadius = 16,
    CustomColor = 17,
    Angle = 18,
    Arrange = 19,
    Colors = 20,
    Choice = 21,
    ToolStyle = 22,
    TextOutlineStyle = 23,
    TextBackgroundStyle = 24,
};

// What the property bar shows for the tool in focus.
struct PropertyBarContext {
    std::uint64_t selection_count = 0;
    std::uint64_t radius_value_count = 0;
    Tool tool = Tool::Crop;
    bool object_controls = false;
    bool text_object_idle = false;
    bool polyline_arrow = false;
    bool radius_control = false;
    bool text_edit_open = false;
};

PropertyBarContext property_bar_context(const AnnotationEditor& editor, Tool tool);

// The tool the property bar works for: the focused object's, else the current one.
Tool editor_tool_in_focus(const AnnotationEditor& editor);

// What the property bar's model was built from; stale once any of it moves.
struct PropertyBarInputs {
    AnnotationStyle working_style;
    std::vector<ObjectId> selection;
    std::uint64_t revision = 0;
    std::uint64_t change_stamp = 0;
    std::uint64_t change_counter = 0;
    std::optional<EditorRect> area;
    Tool tool = Tool::Crop;
};

PropertyBarInputs capture_property_bar_inputs(const AnnotationEditor& editor);
// True when nothing the property bar depends on changed.
bool property_bar_inputs_current(const PropertyBarInputs& inputs, const AnnotationEditor& editor);

// Whether an arrange action (39 group, 40 a grouped object selected, 41 ungroup, 42 and 43 leave
// groups) is enabled; other ids always are.
bool arrange_action_enabled(const AnnotationEditor& editor, std::uint8_t action);

// Whether the pin toolbar shows style controls once editing started in the pin.
bool pin_style_controls_shown(const AnnotationEditor& editor, bool editing_started);

// Where the long-image editor places the property bar beside its side panel.
struct LongClipBarAnchor {
    float x = 0.0F;
    float y = 0.0F;
    float limit = 0.0F;
    Tool tool = Tool::Crop;
};
// `window_width` and `window_height` in points; none without a crop or lasso mask.
std::optional<LongClipBarAnchor> long_clip_property_bar_anchor(const AnnotationEditor& editor,
                                                               bool mask_present,
                                                               float window_width,
                                                               float window_height,
                                                               bool side_panel_open);

} // namespace brivanta::annotation
