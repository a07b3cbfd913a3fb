#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "platform/types.hpp"
#include "ui/box_model.hpp"

// Three short checks and probes on a capture window's view: the viewport check of the
// quick-selection hand-over, whether a capture's editing left anything behind, and a pin opened
// for a memory probe.
namespace brivanta::save_panel {

// The physical rectangle the capture view was made for.
struct HandoffCanvas {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// What the window system and the UI layer say about the capture window.
struct HandoffWindow {
    platform::PhysicalRect window_rect;  // the window's placed rectangle
    platform::PhysicalRect client_rect;  // its client area (only the size is compared)
    ui::Size viewport;                   // logical pixels
    float scale_factor = 1;              // physical pixels per logical pixel
    std::uint32_t dpi = 96;
};

// The window covers exactly the canvas and its scale matches the monitor's DPI; then `flush`
// waits for the compositor (its result code, 0 on success).
core::Result<void> check_handoff_viewport(const HandoffCanvas& canvas, const HandoffWindow& window,
                                          const std::function<std::int32_t()>& flush);
// "快速框选交接 DwmFlush 失败：0x" and the code as eight lower-case hexadecimal digits.
core::Error handoff_flush_failure(std::int32_t code);

// The document still holds an object, a crop or lasso mask, or an undo step (the redo stack does
// not count).
bool capture_editing_left_over(const annotation::AnnotationDocument& document);

// Opens a pin for `image` at screen point (100, 100) through the pin window's opener.
template <class Handle>
std::optional<Handle> open_pin_for_probe(
    const image::BgraImage& image,
    const std::function<std::optional<Handle>(const image::BgraImage&, std::int32_t x, std::int32_t y)>& open_pin) {
    return open_pin(image, 100, 100);
}

}  // namespace brivanta::save_panel
