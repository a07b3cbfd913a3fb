#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "annotation/tool.hpp"
#include "core/geometry.hpp"
#include "toolbar/toolbar_groups.hpp"

// Where the primary toolbar and its property bar stand: right-aligned under the selection, or
// above it without room below, the property bar on the side away from the selection; or where
// the user dragged the toolbar by its grip. Both stay 12 px inside the area.
namespace brivanta::toolbar {

using annotation::Tool;

struct ToolbarAnchor {
    bool explicit_position = false;
    float x = 0, y = 0;
    std::uint64_t screen = 0;
    friend bool operator==(const ToolbarAnchor&, const ToolbarAnchor&) = default;
};

struct ToolbarPlacement {
    core::RectF toolbar;
    core::RectF property_bar;
    core::RectF area;
    float width_limit = 0;
    std::uint8_t compaction_level = 0;
    Tool tool = Tool::Edit;
    bool stacked_above = false;
};

struct PropertyBarSize {
    float width = 0, height = 0;
    std::uint8_t level = 0;
    friend bool operator==(const PropertyBarSize&, const PropertyBarSize&) = default;
};

std::vector<float> toolbar_item_widths(const std::vector<ToolbarSlot>& buttons, bool extra_buttons);
float toolbar_natural_width(const std::vector<ToolbarSlot>& buttons);
PropertyBarSize measure_property_bar(Tool tool, std::uint64_t selection_count, float width_limit);
void refit_property_bar_for_selection(ToolbarPlacement& placement, std::uint64_t selection_count);

// Pure placement in window pixels over the area A and the selection S.
ToolbarPlacement place_toolbar_and_property_bar(const core::RectF& area, const core::RectF& selection,
                                                const ToolbarAnchor& anchor, Tool tool, float natural_width,
                                                const std::vector<float>& item_widths);

// What the placement reads of the hosting view.
struct ToolbarPlacementInput {
    Tool shown_tool = Tool::Edit;       // the focused object's tool, else the current tool
    std::uint64_t selection_count = 0;
    bool text_edit_open = false;
    bool pin_edit = false;
    // The editor window's client size in physical pixels while an image is edited.
    std::optional<core::SizeF> edited_image_client;
    core::RectF screen;                 // the capture screen, physical pixels
    std::vector<ToolbarSlot> buttons;   // the configured toolbar's slots
};

ToolbarPlacement capture_toolbar_placement(const ToolbarPlacementInput& input, const core::RectF& selection,
                                           float scale, ToolbarAnchor anchor);

// The grip drag, one at a time while the grip is held.
struct ToolbarDragState {
    float press_x = 0, press_y = 0;  // physical
    float origin_x = 0, origin_y = 0;
    std::uint64_t screen = 0;
    float threshold_x = 1, threshold_y = 1;
    float scale = 1;
    ToolbarAnchor previous;
    bool moved = false;
    bool snapped = false;
};

// Pointer in window pixels; thresholds from the window system (values not above 1 become 1).
ToolbarDragState begin_toolbar_drag(float pointer_x, float pointer_y, float toolbar_x, float toolbar_y,
                                    const ToolbarAnchor& anchor, std::uint64_t current_screen, float scale,
                                    float threshold_x, float threshold_y);

struct ToolbarDragResult {
    ToolbarAnchor anchor;
    bool snapped = false;
    core::RectF home;
};

// One pointer move (physical pixels) on `pointer_screen`. `place` gives the placement for an
// anchor on a screen (the host's `capture_toolbar_placement` with its state).
using PlaceToolbar = std::function<ToolbarPlacement(const ToolbarAnchor&)>;
ToolbarDragResult toolbar_drag_step(ToolbarDragState& drag, float pointer_x, float pointer_y,
                                    std::uint64_t pointer_screen, const core::RectF& home, std::uint64_t home_screen,
                                    const PlaceToolbar& place);
// The release: the same step; ending snapped makes the toolbar follow the selection again.
ToolbarDragResult finish_toolbar_drag(ToolbarDragState& drag, float pointer_x, float pointer_y,
                                      std::uint64_t pointer_screen, const core::RectF& home,
                                      std::uint64_t home_screen, const PlaceToolbar& place);

}  // namespace brivanta::toolbar
