#pragma once

#include <optional>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "render/raster.hpp"

namespace brivanta::capture_window {

using image::PixelRect;

// Only the size of the canvas is read; callers pass the canvas source's size.
using CanvasBounds = core::DesktopRect;

// The one rectangle every capture action uses: the selection, or the pin content rectangle,
// cut to the content when both exist. Refusals carry the user-facing pair.
core::Result<PixelRect> resolve_output_area(const CanvasBounds& canvas,
                                            const std::optional<PixelRect>& selection,
                                            const std::optional<PixelRect>& content);

// The same, further cut to the pixels the lasso or crop mask's bounds touch.
core::Result<PixelRect> resolve_masked_output_area(const CanvasBounds& canvas,
                                                   const std::optional<PixelRect>& selection,
                                                   const std::optional<PixelRect>& content,
                                                   const std::optional<core::RectF>& mask_bounds);

}  // namespace brivanta::capture_window
