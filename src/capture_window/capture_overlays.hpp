#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "canvas/capture_canvas.hpp"
#include "canvas/finish_preview.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"

// What the capture window lays over the plain painter's pixels: the canvas module's layers from
// the finish preview up to the editing overlays, built from the capture view for one frame, and
// the finish preview's tiles, kept between frames.
namespace brivanta::capture_window {

// The open text edit's caret as the window's text input holds it.
struct TextCaretFrame {
    std::size_t selection_start = 0;  // byte offsets into the edited text
    std::size_t selection_end = 0;
    std::size_t caret = 0;
    bool focused = false;  // the view's focus handle holds the keyboard
    // Where the paint puts the input method's candidate window (none while unfocused).
    std::function<void(std::optional<ui::Bounds>)> on_caret_box;
};

// The window's side of one frame: what the view does not hold.
struct OverlayFrame {
    ui::Size window_size{};  // logical pixels
    ui::Point pointer{};     // the window's pointer, logical pixels
    TextCaretFrame text{};
    // A press on a selection radius handle, and the drag's moves and release over its overlay
    // (window logical pixels).
    std::function<void(std::uint8_t corner, ui::Point pointer)> on_radius_handle_down{};
    std::function<void(ui::Point pointer)> on_radius_drag_move{};
    std::function<void(ui::Point pointer)> on_radius_drag_up{};
};

// The finish style the frame previews: a hovered look, else the current one.
settings::SelectionFinishStyle previewed_finish_style(const capture_view::CaptureView& view);

// What the editor shows of its editing for this frame.
canvas::EditingOverlayInput editing_overlay_input(const capture_view::CaptureView& view, const OverlayFrame& frame);

// The canvas input of the overlay layers, without the finish preview's tiles.
canvas::CaptureCanvasInput capture_overlay_input(const capture_view::CaptureView& view, const OverlayFrame& frame);

class CaptureOverlays {
public:
    // Brings the finish preview up to date (a failed rebuild shows its message in the status line
    // and leaves the finish undrawn for the frame) and builds the layers.
    ui::Element render(capture_view::CaptureView& view, const OverlayFrame& frame);

private:
    void refresh_finish(capture_view::CaptureView& view, const canvas::CaptureCanvasInput& input);

    std::optional<canvas::FinishPreview> finish_;
    std::optional<canvas::FinishPreviewKey> failed_;
};

}  // namespace brivanta::capture_window
