#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/source/canvas_source.hpp"
#include "core/geometry.hpp"

// Which part of a capture's image is which screen, for the capture area the window starts with
// and hands to the editor. The caller keeps `index` below the number of screens or tiles.
namespace brivanta::canvas {

// As `capture_screen_rect`, except that a reduced large image counts as one whole screen.
PixelRect capture_screen_rect_whole_crop(const CanvasSource& source, std::size_t index);

// As `capture_screen_rect` in floats; for a reduced large image, the preview's rectangle divided by
// the preview's scale.
core::RectF capture_screen_rect_f32(const CanvasSource& source, std::size_t index);

// The screen holding a point relative to the source's origin: for desktop frames the frame under
// it, for frozen screens the first screen holding it (half-open) or else the cursor's screen, and
// 0 for every other kind.
std::size_t screen_index_at_point(const CanvasSource& source, std::int32_t x, std::int32_t y);

}  // namespace brivanta::canvas
