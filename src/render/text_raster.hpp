#pragma once

#include <optional>
#include <utility>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "render/raster.hpp"

namespace brivanta::text_raster {

using raster::BgraImage;
using raster::PixelRect;

// Rotated text beyond this much working memory is not drawn through a local surface.
inline constexpr std::uint64_t kRotatedTextBudgetBytes = 64ull * 1024 * 1024;

// A Text, Serial or Watermark object drawn into a straight-alpha image of its pixel bounds
// inside `canvas`: glyph coverage from the shared Qt text path, coloured by the object model's
// text painter (or, for a serial number, white over its disc). Rotated objects are drawn
// unrotated on a local surface and resampled bilinearly into place. None when there is nothing
// to draw.
core::Result<std::optional<std::pair<PixelRect, BgraImage>>> rasterize_rotated_text(
    const annotation::AnnotationObject& object, const PixelRect& canvas);

// The part of a watermark's pattern that falls in `limit` (plus what its outline needs), so a
// painter of a small rectangle does not draw the whole pattern. Rotated watermarks are drawn
// whole.
core::Result<std::optional<std::pair<PixelRect, BgraImage>>> rasterize_watermark_part(
    const annotation::AnnotationObject& object, const PixelRect& canvas, const PixelRect& limit);

// The rows and columns at which a watermark repeats its text.
struct WatermarkSteps {
    int vertical = 0;
    int horizontal = 0;
};
WatermarkSteps watermark_steps(float font_size, std::size_t characters);

}  // namespace brivanta::text_raster
