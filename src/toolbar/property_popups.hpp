#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/geometry.hpp"
#include "toolbar/capture_properties.hpp"
#include "toolbar/color_picker_view.hpp"
#include "toolbar/parameter_control_view.hpp"
#include "toolbar/popup_placement.hpp"
#include "ui/window.hpp"

// The one open property popup hanging from the property-bar button that opened it: the parameter
// controls, the colour picker's host, the colours, two-way choices, arrangement and angle popups.
// Rebuilt every frame from what the capture view already holds.
namespace brivanta::toolbar {

enum class ChoiceMenu : std::uint8_t { LineStyle = 0, Fill = 1, HighlighterBlend = 2, HighlighterStroke = 3 };

struct PropertyPopupState {
    PropertyRowState row;  // theme, open popup, working style, rotation, group depth, registry
    Tool current_tool = Tool::Edit;
    // The focused object's tool, else the current tool.
    Tool effective_tool = Tool::Edit;
    parameter_control::ParameterSource parameter;
    std::optional<parameter_control::CornerRadiusInput> corners;
    std::uint8_t compaction_level = 0;
    std::uint64_t selection_count = 0;
    bool can_group = false, can_enter_group = false, selection_has_group = false;
    bool watermark_editing = false;
    std::shared_ptr<ColorPicker> picker;
    // Where the picker's button was when it opened.
    std::optional<core::PointF> picker_anchor;
    // Where the host puts the picker's panel instead (the finish colours' picker beside the
    // selection bar).
    std::optional<core::RectF> picker_rect;
    // The interface font's families for the font list (index 0 the default family).
    std::span<const std::string> font_families;
};

struct PropertyPopupEvents {
    PropertyRowEvents row;  // actions, style changes (only when they differ), highlighter stroke
    std::function<void(std::uint32_t)> apply_color;
    // The outline and background custom swatches open the picker for their target.
    std::function<void(ColorTarget, std::uint32_t colour)> open_color_picker;
    parameter_control::ParameterViewHooks parameter;
};

// The fixed popup sizes; none for the parameter kinds (300 × 232, sized when drawn) and the kinds
// drawn elsewhere.
std::optional<core::SizeF> property_popup_size(const PropertyPopupState& state, PopupKind kind);

// The style after choosing a highlighter blend: multiply is opaque, overlay 96/255.
annotation::AnnotationStyle with_highlighter_blend(annotation::AnnotationStyle style, annotation::HighlighterBlend blend);

// The open popup's element, or none for a kind these popups do not draw.
std::optional<ui::Element> render_property_popups(ui::Window& window, const PropertyPopupState& state,
                                                  const PropertyPopupEvents& events, const ToolbarLayout& layout,
                                                  std::optional<core::PointF> anchor);

}  // namespace brivanta::toolbar
