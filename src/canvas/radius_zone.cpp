/*
 * Lays out and builds the four corner-radius handles of a selection, their value hint and the
 * overlay that follows a drag. Geometry goes from image pixels through the transform to device
 * pixels, then is divided by the scale factor and shifted into the layer's logical space. The
 * caller holds the drag state: a press reports the corner index, the caller is expected to pass it
 * back as `dragged`, and the rebuilt layer then sends moves and the release to the drag callbacks.
 */
#include "canvas/radius_zone.hpp"

#include <algorithm>
#include <cmath>

#include "canvas/canvas_elements.hpp"
#include "canvas/probes.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::canvas {

namespace {

constexpr float kZoneMargin = 10;
constexpr float kHandleSide = 16;
// Half of kHandleSide, so the hover test covers exactly the handle's square.
constexpr float kHoverReach = 8;
constexpr float kMinimumSide = 64;
// Keeps a handle away from the selection's corner even at radius 0.
constexpr float kMinimumInset = 14;
constexpr float kHintMaximum = 60;
constexpr ui::Rgba kHandleColour = ui::rgb(0x1498FF);

// Zero, negative, infinite and NaN factors become 1, because the layout divides by the result.
float usable_scale(float s) { return std::isfinite(s) && s > 0 ? s : 1.0f; }

ui::Point pointer_of(const ui::InputEvent& event) { return ui::event_position(event).value_or(ui::Point{}); }

}  // namespace

// Clockwise from the top left. The index links this table to the corner points and centres in
// radius_zone_layout and to the dragged index, so the order must stay the same in all of them.
// Directions point into the selection.
const std::array<RadiusCorner, 4>& radius_corners() {
    static const std::array<RadiusCorner, 4> corners{{
        {"selection-radius-top-left", 1, 1, ui::CursorKind::resize_nwse},
        {"selection-radius-top-right", -1, 1, ui::CursorKind::resize_nesw},
        {"selection-radius-bottom-right", -1, -1, ui::CursorKind::resize_nwse},
        {"selection-radius-bottom-left", 1, -1, ui::CursorKind::resize_nesw},
    }};
    return corners;
}

bool radius_zone_fits(const image::PixelRect& selection, const ImageTransform& transform, float scale_factor) {
    // Compares device pixels on both sides: a 100 × 40 selection at transform scale 1.5 has a
    // shorter side of 60 and fails against 64 at factor 1, while at scale 2 it has 80 and fits.
    const double shorter = std::min(selection.width, selection.height) * static_cast<double>(transform.scale);
    return shorter >= kMinimumSide * usable_scale(scale_factor);
}

RadiusZoneLayout radius_zone_layout(const image::PixelRect& selection, const ImageTransform& transform,
                                    float scale_factor, ui::Point layer_origin, float radius) {
    const float s = usable_scale(scale_factor);
    const float x = static_cast<float>(selection.x) * transform.scale + transform.origin_x;
    const float y = static_cast<float>(selection.y) * transform.scale + transform.origin_y;
    const float w = static_cast<float>(selection.width) * transform.scale;
    const float h = static_cast<float>(selection.height) * transform.scale;
    RadiusZoneLayout layout;
    // The margin is logical, so it is scaled up before the division: a device x of 200 at factor 2
    // gives (200 − 20) / 2 = 90 before the layer origin is taken off, and a device width of 400
    // gives 200 + 20 = 220.
    layout.zone = {{(x - kZoneMargin * s) / s - layer_origin.x, (y - kZoneMargin * s) / s - layer_origin.y},
                   {w / s + 2 * kZoneMargin, h / s + 2 * kZoneMargin}};
    // For a 200 × 200 device area with both scales at 1, radius 0 gives 14, radius 30 gives 30 and
    // radius 150 stops at 100, the middle. The half-side limit is applied last, so a side of 20
    // gives 10 rather than the minimum 14.
    layout.inset_device = std::min(std::min(w, h) / 2, std::max(kMinimumInset * s, radius * transform.scale));
    const ui::Point corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& corner = radius_corners()[i];
        layout.centres[i] = {(corners[i].x + corner.direction_x * layout.inset_device) / s - layer_origin.x,
                             (corners[i].y + corner.direction_y * layout.inset_device) / s - layer_origin.y};
    }
    return layout;
}

ui::Element radius_zone_layer(const RadiusZoneInput& input) {
    const auto layout =
        radius_zone_layout(input.selection, input.transform, input.scale_factor, input.layer_origin, input.radius);
    // Moves the pointer into the layer's space, where the zone and centres already are; comparing
    // it unshifted would miss the handles.
    const ui::Point pointer{input.pointer.x - input.layer_origin.x, input.pointer.y - input.layer_origin.y};
    const bool dragging = input.dragged.has_value();
    const char* group = "selection-radius-zone";

    ui::Element zone = ui::div()
                           .id_as(group)
                           .group_name(group)
                           .absolute()
                           .left(layout.zone.left())
                           .top(layout.zone.top())
                           .size(layout.zone.size.width, layout.zone.size.height);
    std::optional<std::size_t> marked;
    std::uint32_t marked_state = 0;
    for (std::uint8_t i = 0; i < 4; ++i) {
        const auto& corner = radius_corners()[i];
        const ui::Point c = layout.centres[i];
        std::uint32_t state = 0;
        // During a drag the dragged corner alone is active, wherever the pointer is. Otherwise a
        // handle within reach gets state 1.
        if (dragging) state = *input.dragged == i ? 2 : 0;
        else if (std::abs(pointer.x - c.x) <= kHoverReach && std::abs(pointer.y - c.y) <= kHoverReach) state = 1;
        // Handles close together can both be in reach; the first in table order gets the single
        // hint.
        if (state != 0 && !marked) {
            marked = i;
            marked_state = state;
        }
        // The handle is a child of the zone, so the zone's position is subtracted from its layer
        // coordinates.
        ui::Element handle = ui::div()
                                 .id_as(corner.id)
                                 .absolute()
                                 .left(c.x - kHandleSide / 2 - layout.zone.left())
                                 .top(c.y - kHandleSide / 2 - layout.zone.top())
                                 .size(kHandleSide, kHandleSide)
                                 .cursor(corner.cursor)
                                 .child(handle_state_canvas(state, kHandleColour))
                                 .child(qa_bounds_probe(corner.id, input.probes));
        // During a drag the handles keep their default opacity and take no presses.
        if (!dragging) {
            // Shown while the pointer is over the zone; a hover change of the zone redraws.
            handle.style.opacity = layout.zone.contains(pointer) ? 1.0f : 0.0f;
            handle.listeners.push_back(
                {ui::EventType::mouse_down, ui::DispatchPhase::bubble,
                 [handler = input.on_handle_down, i](const ui::InputEvent& event, ui::EventContext& context) {
                     const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                     // Other buttons, and presses without a handler, are not stopped here and go
                     // on to outer listeners.
                     if (!down || down->button != ui::MouseButton::left || !handler) return;
                     handler(i, down->position);
                     context.stop_propagation();
                 }});
        }
        zone.children.push_back(std::move(handle));
    }
    ui::Element layer = full_size_layer().child(std::move(zone));
    if (marked) {
        const auto& corner = radius_corners()[*marked];
        // The limit is in image pixels, so the transform is not applied: 100 × 80 allows 40, while
        // 300 × 200 would allow 100 and is held at 60.
        const float maximum =
            std::min(static_cast<float>(std::min(input.selection.width, input.selection.height)) * 0.5f, kHintMaximum);
        // The directions are negated so that they point outward, from the handle towards its
        // corner.
        RadiusHint hint{.x = layout.centres[*marked].x,
                        .y = layout.centres[*marked].y,
                        .direction_x = -corner.direction_x,
                        .direction_y = -corner.direction_y,
                        .radius = input.radius,
                        .maximum = maximum,
                        .dragging = marked_state == 2,
                        .zero_text = std::string(settings::pick_ui_text("关闭圆角", "Off"))};
        layer.children.push_back(radius_value_hint(hint, input.palette));
    }
    if (dragging) {
        // The dragged index is used unchecked and must be 0 to 3. The overlay is added last so
        // that it lies over the handles and the hint.
        const auto& corner = radius_corners()[*input.dragged];
        // Unlike the layer, the overlay takes the pointer wherever it goes.
        layer.children.push_back(
            ui::div()
                .absolute()
                .left(0)
                .top(0)
                .w(ui::Length::full())
                .h(ui::Length::full())
                .id_as(kRadiusDragId)
                .cursor(corner.cursor)
                .on(ui::EventType::mouse_move,
                    [handler = input.on_drag_move](const ui::InputEvent& event, ui::EventContext&) {
                        if (handler) handler(pointer_of(event));
                    })
                .on(ui::EventType::mouse_up, [handler = input.on_drag_up](const ui::InputEvent& event,
                                                                          ui::EventContext& context) {
                    const auto* up = std::get_if<ui::MouseUpEvent>(&event);
                    // Only releasing the left button reports the end of the drag; other releases
                    // are left to propagate.
                    if (!up || up->button != ui::MouseButton::left || !handler) return;
                    handler(up->position);
                    context.stop_propagation();
                }));
    }
    return layer;
}

}  // namespace brivanta::canvas
