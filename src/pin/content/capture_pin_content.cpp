/*
 * Works out where a capture pin's framed content lands on the desktop, and pairs that with the
 * checked raw pixels. The layout runs first and each step feeds the next: the capture's origin
 * places the selection, and the plan's margins and output size then place the frame around it.
 */
#include "pin/content/capture_pin_content.hpp"

#include "pin/workspace/ids.hpp"
#include "render/zoomed_projection.hpp"
#include "selection_finish/rendering.hpp"

namespace brivanta::pin {

core::Result<CapturePinVisibleRect> capture_pin_visible_rect(const CaptureDesktopRect& capture,
                                                             const image::PixelRect& selection,
                                                             settings::SelectionFinishStyle style) {
    // Widening to 64 bits keeps the sum from wrapping: x = 4294967295 with width 2 would come out
    // as 1 in 32 bits and pass.
    if (selection.width == 0 || selection.height == 0 ||
        std::uint64_t{selection.x} + selection.width > capture.width ||
        std::uint64_t{selection.y} + selection.height > capture.height)
        return std::unexpected(workspace_fault("截图贴图选区为空或超出来源"));
    BRIVANTA_TRY(const auto source, check_capture_pin_global_rect(capture.x, capture.y, capture.width, capture.height));
    // The plan clamps the style it is given; that clamped style is the one the frame draws.
    BRIVANTA_TRY(const auto plan, selection_finish::plan_selection_finish_output(style, selection.width, selection.height));
    // The projection itself is dropped; the call is made for its failure alone.
    BRIVANTA_TRY_VOID(render::zoomed_output_projection({0, 0, plan.output_width, plan.output_height}, 1.0f));
    BRIVANTA_TRY(const auto placed, check_capture_pin_global_rect(std::int64_t{source.x} + selection.x,
                                                                 std::int64_t{source.y} + selection.y,
                                                                 selection.width, selection.height));
    // The frame grows up and left by its margins: a selection placed at x = 100 with a left margin
    // of 20 starts at 80. Signed 64-bit arithmetic lets the result go below zero before it is
    // checked.
    BRIVANTA_TRY(const auto framed, check_capture_pin_global_rect(std::int64_t{placed.x} - plan.margins.left,
                                                                 std::int64_t{placed.y} - plan.margins.top,
                                                                 plan.output_width, plan.output_height));
    return CapturePinVisibleRect{framed, style};
}

core::Result<CapturePinContent> capture_pin_content(const CaptureDesktopRect& capture,
                                                    const image::PixelRect& selection, image::BgraImage raw,
                                                    settings::SelectionFinishStyle style) {
    BRIVANTA_TRY(auto visible, capture_pin_visible_rect(capture, selection, style));
    // The pixels are moved only once the layout has succeeded.
    BRIVANTA_TRY(auto pixels, check_capture_pin_raw_pixels(std::move(raw), selection.width, selection.height));
    return CapturePinContent{std::move(pixels), visible.rect, visible.style};
}

}  // namespace brivanta::pin
