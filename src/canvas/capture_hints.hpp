#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "canvas/hint_rows.hpp"
#include "core/geometry.hpp"
#include "ui/element.hpp"

// The two small overlays in the corner of the capture's monitor: the shortcut hint card before an
// area is chosen, and the status chip; both step from the bottom-left to the top-left corner out
// of the pointer's and the selection's way. Also where the full shortcut help goes.
namespace brivanta::canvas {

struct OverlayPalette {
    ui::Rgba background;
    ui::Rgba border;
    ui::Rgba text;
    ui::Rgba secondary;
};
OverlayPalette overlay_palette(bool light);

// Physical pixels throughout, as the monitor's rectangle is.
struct HintPlacementInput {
    core::RectF monitor{};
    float scale_factor = 1;
    core::PointF pointer{};
    std::optional<core::RectF> hover{};  // without a selection: the hover target
    bool quick_action = false;
};

// The card's top-left corner in logical pixels, or none when both corners are in the way.
std::optional<ui::Point> hint_card_origin(const HintPlacementInput& input);
float hint_card_height(bool quick_action);

struct HintCardInput {
    HintPlacementInput placement{};
    std::optional<std::string> quick_action_text{};  // the recipe's parts joined with " → "
    bool light_theme = true;
};
std::optional<ui::Element> hint_card(const HintCardInput& input);

// The first line of the status chip.
enum class ChipLine : std::uint8_t { status, arrow_end, polyline, program };
struct StatusChipInput {
    std::string status{};  // may be empty
    bool arrow_waits_for_end = false;
    bool polyline = false;
    std::size_t screen_count = 1;
    bool text_layer_active = false;
    bool image_editor = false;
    core::RectF monitor{};  // physical
    float scale_factor = 1;
    core::PointF pointer{};                  // physical
    std::optional<core::RectF> selection{};  // physical
    bool light_theme = true;
};
std::string status_chip_text(const StatusChipInput& input);
// Bottom-left unless the pointer or the selection is in the bottom band (or in the image editor).
bool status_chip_at_bottom(const StatusChipInput& input);
ui::Element status_chip(const StatusChipInput& input);

// Where the full shortcut help goes, centred on a monitor (logical pixels in, logical out).
ui::Bounds capture_help_bounds(const ui::Bounds& monitor);

}  // namespace brivanta::canvas
