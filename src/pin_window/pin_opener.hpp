#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin_window/pin_view.hpp"
#include "ui/app.hpp"

// Opening a pin window for an image: the checks, the size and place, the window, its record in
// the workspace and the first presentation.
namespace brivanta::pin_window {

struct PinOpenRequest {
    // The image, before any stored adjustments.
    std::shared_ptr<const image::BgraImage> image;
    // Where the window's top-left corner goes (physical screen pixels).
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The pin covers exactly the screen rectangle its image came from (no clamping, zoom 1).
    bool exact_placement = false;
    // Opened at a point (a pin-file or clipboard position, the pointer): the whole window is kept
    // on the work area rather than only a part of it.
    bool whole_on_work_area = false;
    // A reopened record brings its last window rectangle.
    std::optional<platform::PhysicalRect> restored_window;
    PinViewSetup setup;
    // The drawing a restored record brings (objects and history), laid over the image as adjusted.
    std::optional<annotation::AnnotationDocument> annotations;
    // A capture pin: the full frozen capture the drawing covers and its description, whose content
    // rectangle is the image. The image then carries no adjustments.
    std::shared_ptr<const pin::PinCaptureSource> capture_source;
    std::optional<pin::CaptureSourceMetadata> capture_metadata;
    // A restored record, already leased: the window adopts it instead of registering a new one.
    std::optional<pin::ClaimedPin> claimed;
    bool visible = true;
    bool activate = true;
    // Called once the first presentation ended (shown or failed).
    std::function<void(core::Result<ui::WindowHandle>)> presented;
};

// Sides 1 to 65535, at most 32,000,000 pixels, and a buffer of exactly width × height × 4 bytes.
core::Result<void> check_pin_image(const image::BgraImage& image);

core::Result<ui::WindowHandle> open_raster_pin(ui::App& app, PinOpenRequest request);

// A new pin of an image with its window's top-left at (request.x, request.y), at the fit scale of
// the monitor nearest that point (the largest zoom up to 1 that leaves 16 pixels around the image
// in its work area), with a window shadow.
core::Result<ui::WindowHandle> open_raster_pin_at_point(ui::App& app, PinOpenRequest request);

// `open_raster_pin_at_point`, then annotation editing: 120 ms later the pin shows its annotation
// toolbar, unless it is already shown. For a file opened to be annotated.
core::Result<ui::WindowHandle> open_edit_pin_at_point(ui::App& app, PinOpenRequest request);

// A new pin of an image over its own rectangle at (request.x, request.y): pixel for pixel (exact
// placement at zoom 1) where a monitor shows that rectangle, else at the fit scale of the monitor
// nearest the point; no window shadow.
core::Result<ui::WindowHandle> open_raster_pin_in_rect(ui::App& app, PinOpenRequest request);

} // namespace brivanta::pin_window
