/*
 * Shows the enlarged pixels at the pointer with a read-out of their colour and place. For each
 * frame render() sends the sampler a request made from the view; the sample's colour then goes
 * through magnifier_readout_input into the read-out, and sample and read-out go to the panel
 * together. All of it starts from the view's pointer, which sync_view_pointer moves, so a sync
 * made before render() shows in the same frame.
 */
#include "capture_window/capture_magnifier.hpp"

#include "canvas/canvas_units.hpp"
#include "canvas/magnifier_panel.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/magnifier_keys.hpp"

namespace brivanta::capture_window {

canvas::ReadoutInput magnifier_readout_input(const capture_view::CaptureView& view, std::uint32_t colour) {
    const auto canvas = capture_view::canvas_rect(view);
    // Pointer and selection are canvas pixels; the desktop origin is passed beside them and not
    // added in here.
    return {.pointer_x = view.pointer.position().x,
            .pointer_y = view.pointer.position().y,
            .canvas_width = canvas.width,
            .canvas_height = canvas.height,
            .canvas_origin_x = view.frozen.desktop_origin().x,
            .canvas_origin_y = view.frozen.desktop_origin().y,
            .colour = colour,
            .format = view.hover_keys.rgb_colour ? canvas::ColourFormat::rgb : canvas::ColourFormat::hex,
            .mode = view.hover_keys.relative_coordinates ? canvas::CoordinateMode::relative
                                                         : canvas::CoordinateMode::desktop,
            .selection = capture_view::selection_rect(view)};
}

canvas::PointerSync sync_view_pointer(capture_view::CaptureView& view,
                                      const std::optional<core::Point<std::int32_t>>& cursor) {
    const auto canvas = capture_view::canvas_rect(view);
    // Both positions start at the view's own pixel and only current is read back, so a sync that
    // changes nothing leaves the pointer where it was.
    canvas::PointerPixels pixels{view.pointer.position(), view.pointer.position()};
    // The cursor is in desktop pixels and the view's pointer in canvas pixels, hence the origin:
    // with the canvas at (-1920, 0), cursor (-1820, 50) is canvas pixel (100, 50).
    const auto sync = canvas::sync_pointer_from_cursor(
        pixels, cursor, {view.frozen.desktop_origin().x, view.frozen.desktop_origin().y, canvas.width, canvas.height});
    view.pointer.move_to(pixels.current);
    return sync;
}

std::optional<ui::Element> CaptureMagnifier::render(const capture_view::CaptureView& view) {
    const auto canvas = capture_view::canvas_rect(view);
    const canvas::MagnifierRequest request{.shown = capture_view::magnifier_allowed(view),
                                           .has_selection = capture_view::selection_rect(view).has_value(),
                                           .x = view.pointer.position().x,
                                           .y = view.pointer.position().y,
                                           .base_layer = view.frozen.include_cursor(),
                                           .canvas_width = canvas.width,
                                           .canvas_height = canvas.height};
    // The magnifier reads the pixels C copies: with the captured pointer while it is shown.
    if (!sampler_.refresh(request, capture_view::capture_scene_source(view))) return std::nullopt;
    // The sample is dereferenced untested, which relies on the successful refresh just before;
    // keep this order.
    const auto readout = canvas::magnifier_readout(magnifier_readout_input(view, sampler_.sample()->colour));
    if (!readout) return std::nullopt;
    // The panel stays on the screen under the pointer; the window's logical pixels are canvas
    // pixels over the scale.
    const float scale = view.session.scale_factor() > 0 ? view.session.scale_factor() : 1.0f;
    const auto screen_index = capture_view::screen_index_at(view, view.pointer.position());
    // With no screen under the pointer, the whole canvas bounds the panel.
    const auto screen = screen_index ? view.frozen.screens()[*screen_index] : canvas;
    const ui::Bounds screen_bounds{{static_cast<float>(screen.x) / scale, static_cast<float>(screen.y) / scale},
                                   {static_cast<float>(screen.width) / scale, static_cast<float>(screen.height) / scale}};
    // Pointer and screen are divided by the same scale so that they can be compared; at scale 2,
    // pointer pixel 301 becomes 150.5.
    return canvas::magnifier_panel(
        {.patch = sampler_.sample(),
         .readout = *readout,
         .pointer = {static_cast<float>(view.pointer.position().x) / scale, static_cast<float>(view.pointer.position().y) / scale},
         .screen = screen_bounds,
         .hover_label = view.selection.hover_frame() ? std::optional(view.selection.hover_frame()->label) : std::nullopt,
         .palette = canvas::canvas_palette(view.switches.light_appearance())});
}

}  // namespace brivanta::capture_window
