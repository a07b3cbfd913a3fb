#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "canvas/canvas_units.hpp"
#include "canvas/probes.hpp"
#include "image/pixel_rect.hpp"
#include "ui/element.hpp"

// The four handles just inside the selection's corners that round the finished capture's corners
// by dragging, their hover zone, the radius chip and the drag overlay.
namespace brivanta::canvas {

// The full-size overlay that follows a running radius drag over the whole canvas.
inline constexpr char kRadiusDragId[] = "selection-radius-drag";

// 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
struct RadiusCorner {
    const char* id;
    float direction_x;
    float direction_y;
    ui::CursorKind cursor;
};
const std::array<RadiusCorner, 4>& radius_corners();

struct RadiusZoneLayout {
    ui::Bounds zone{};                        // logical, relative to the layer origin
    std::array<ui::Point, 4> centres{};     // handle centres, logical, relative to the layer origin
    float inset_device = 0;                 // along both axes, device pixels
};

// Whether the selection is large enough: its shorter side at least 64 logical pixels.
bool radius_zone_fits(const image::PixelRect& selection, const ImageTransform& transform, float scale_factor);

RadiusZoneLayout radius_zone_layout(const image::PixelRect& selection, const ImageTransform& transform,
                                    float scale_factor, ui::Point layer_origin, float radius);

struct RadiusZoneInput {
    image::PixelRect selection{};
    ImageTransform transform{};
    float scale_factor = 1;
    ui::Point layer_origin{};
    float radius = 0;                     // image pixels; 0 with corners off
    std::optional<std::uint8_t> dragged{};  // the corner of a running radius drag
    ui::Point pointer{};                    // logical window pixels
    CanvasPalette palette{};
    SharedProbeMap probes{};
    // Pointer handlers of the capture view: a handle's left-button down starts the drag; the
    // overlay's move and up follow and end it.
    std::function<void(std::uint8_t corner, ui::Point pointer)> on_handle_down{};
    std::function<void(ui::Point pointer)> on_drag_move{};
    std::function<void(ui::Point pointer)> on_drag_up{};
};

// The layer's full-size box with the zone, handles, chip and drag overlay.
ui::Element radius_zone_layer(const RadiusZoneInput& input);

}  // namespace brivanta::canvas
