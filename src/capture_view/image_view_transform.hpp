#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// How the capture window maps image pixels, device pixels and window points. A desktop capture
// draws one image pixel to one device pixel at the desktop position; an image session (the image
// editor, the pin host) fits its image into a frame of the window and can zoom and pan it.
namespace brivanta::capture_view {

// A device position is origin + image position × scale.
struct ImageViewTransform {
    float origin_x = 0;
    float origin_y = 0;
    float scale = 1;  // device pixels per image pixel
    friend bool operator==(const ImageViewTransform&, const ImageViewTransform&) = default;
};

core::PointF image_to_device(const ImageViewTransform& t, core::PointF image);
core::PointF device_to_image(const ImageViewTransform& t, core::PointF device);

// Points to device pixels: × scale, rounded to nearest, saturated into an unsigned 32-bit value
// (negative and NaN give 0).
std::uint32_t points_to_device_pixels(float points, float scale);

// The default image frame of a viewport of W × H device pixels at scale s: a side band of 24
// points, a top band of 92 and a bottom band of 196 (260 below 760 points of width).
image::PixelRect default_image_frame(std::uint32_t width, std::uint32_t height, float scale);

// The image fitted into the frame, never enlarged (scale 0.0001 … 1), centred.
ImageViewTransform fit_image_transform(const image::PixelRect& frame, std::uint32_t image_width, std::uint32_t image_height);

// The transform zoomed to `scale` (clamped to 0.0001 … 8) keeping device point (x, y) over the
// same image position; unchanged for a scale that is not positive and finite.
ImageViewTransform zoom_about(const ImageViewTransform& t, float scale, float x, float y);

core::PointF frame_centre(const image::PixelRect& frame);

// The viewport state of an image session.
struct ImageSession {
    std::uint32_t viewport_width = 0;
    std::uint32_t viewport_height = 0;
    ImageViewTransform transform;
    bool fit_mode = true;
    bool panning = false;
    core::PointF pan_start_pointer;
    core::PointF pan_start_origin;
};

// Once per frame: a new viewport size is stored and, in fit mode, refits; a zoomed or panned
// transform is kept. True when the size changed.
bool update_image_viewport(ImageSession& session, std::uint32_t width, std::uint32_t height, float scale,
                           std::uint32_t image_width, std::uint32_t image_height);

// What the unsaved-changes guard compares: the document revision and the selection.
struct SavedState {
    std::uint64_t revision = 0;
    std::optional<image::PixelRect> selection;
    friend bool operator==(const SavedState&, const SavedState&) = default;
};

// True when the session may close now: nothing saved to compare with, nothing changed since the
// save, or the warning was already shown for this state. Otherwise it remembers the warned state
// and says so in `status`.
bool confirm_discard_unsaved_changes(const std::optional<SavedState>& saved, std::optional<SavedState>& warned,
                                     const SavedState& current, std::string& status);

}  // namespace brivanta::capture_view
