#pragma once

#include <cstdint>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// The area selection model: the rectangle a capture selects on its canvas, the gestures that make,
// move and resize it, where its edges and handles lie under the pointer, the wheel's steps and the
// choice of a screen or the whole canvas. Pure state and geometry in canvas pixels, no window: the
// first surface drives it on the recorded input, the annotation editor (and through it the capture
// view) on the window's.
namespace brivanta::area_selection {

// An area in canvas pixels. Its origin is signed because a host may hold one that lies partly off
// the canvas (it is not usable then); what the gestures here give always lies on the canvas.
using Area = core::DesktopRect;
// A pointer position in whole canvas pixels.
using Pixel = core::Point<std::int32_t>;

// The canvas is an area too (the editor's may be placed on the desktop): its size bounds every
// gesture; growing by the wheel also wants it at the origin.

// Left and top edges inside, right and bottom outside, far edges without wrapping.
bool contains(const Area& area, Pixel point);
bool contains(const image::PixelRect& rect, Pixel point);

// The area lies inside the canvas with a positive size.
bool fits_canvas(const Area& area, const Area& canvas);

// A pointer held onto the canvas, its far edges included (a drag may end on them).
Pixel clamp_to_canvas(Pixel point, const Area& canvas);

// The area spanned by two corners, each clamped onto the canvas like a pointer; empty when the
// clamped corners share a row or a column.
Area area_from_corners(Pixel a, Pixel b, const Area& canvas);

// Image pixels and areas: the first surface keeps its rectangles as image pixels. A negative
// origin counts as 0 (no gesture here gives one).
Area area_of(const image::PixelRect& rect);
image::PixelRect pixel_rect_of(const Area& area);

}  // namespace brivanta::area_selection
