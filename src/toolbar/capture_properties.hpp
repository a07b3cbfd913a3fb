#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "annotation/style.hpp"
#include "core/geometry.hpp"
#include "toolbar/property_buttons.hpp"
#include "toolbar/property_items.hpp"

// The property row under the primary toolbar ("property-toolbar"): the controls of the shown
// tool's or the selection's property items, laid out in rows.
namespace brivanta::toolbar {

// What the row reads of the view and its editor.
struct PropertyRowState {
    bool light = true;
    OpenPopup popup;
    PropertyBarRequest request;
    annotation::AnnotationStyle style;  // the working style
    std::optional<float> rotation;      // of the single selected object
    float watermark_angle = 0;
    bool polyline_vertex_picked = false;
    bool lasso_path_exists = false;
    bool highlighter_straight = false;
    bool smart_blur = false;  // the smart-mosaic style's effect
    std::uint32_t smart_block_size = 16;  // and its block size
    bool effect_brush = false;  // the region mode the effect tools are in: painted, not boxed
    bool radius_mixed = false;
    bool separate_corners = false;
    float radius_value = 0;
    std::uint64_t group_depth = 0;
    std::string font_name;
    SharedCentreRegistry registry;
};

// What the row's controls hand back; style changes arrive only when they differ.
struct PropertyRowEvents {
    ActionSink run;
    std::function<void(const annotation::AnnotationStyle&)> apply_style;
    std::function<void(WheelAdjustment, float notches)> wheel;
    std::function<void(annotation::Tool)> switch_tool;
    std::function<void(bool)> set_highlighter_straight;
    std::function<void(bool blur)> set_smart_blur;
    std::function<void()> open_color_picker;
    std::function<void()> clear_watermark;
    // The host's watermark input for the box of the given width; none while no watermark is
    // edited (the box stays empty).
    std::function<std::optional<ui::Element>(float width)> watermark_input;
    std::function<void()> leave_smart_selection;
    std::function<void()> apply_lasso;
    std::function<void()> clear_lasso;
    IconSource icons;
};

// The control of one entry.
ui::Element render_capture_properties(const PropertyRowState& state, const PropertyRowEvents& events,
                                      const PropertyItem& item);
ui::Element render_property_toolbar(const PropertyRowState& state, const PropertyRowEvents& events,
                                    const core::RectF& rect, bool fill_height, std::uint8_t level);

}  // namespace brivanta::toolbar
