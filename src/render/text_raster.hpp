#pragma once

#include <optional>
#include <utility>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "render/raster.hpp"

namespace brivanta::render {

// Rotated text beyond this much working memory is not drawn through a local surface.
inline constexpr std::uint64_t kRotatedTextBudgetBytes = 64ull * 1024 * 1024;

// A Text or Serial object drawn into a straight-alpha image of its pixel bounds
// inside `canvas`: glyph coverage from the text engine (text/), coloured by the
// text painter of render/text_paint (or, for a serial number, white over its disc). Rotated objects are drawn
// unrotated on a local surface and resampled bilinearly into place. None when there is nothing
// to draw.
core::Result<std::optional<std::pair<PixelRect, BgraImage>>> rasterize_rotated_text(
    const annotation::AnnotationObject& object, const PixelRect& canvas);

}  // namespace brivanta::render
