#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "annotation/lasso_mask.hpp"
#include "render/output_projection.hpp"
#include "render/raster.hpp"

namespace brivanta::render {

using annotation::LassoMask;
using core::PointF;

// The part of `area` a mask can show: its bounds widened to whole pixels (near edges down, far
// edges up, never below 0) and cut to `area`; none when they do not meet.
std::optional<PixelRect> mask_output_rect(const LassoMask& mask, const PixelRect& area);

// Non-zero coverage of the polygon over `rect` (one byte a pixel, row by row), exact
// horizontally on four sub-scanlines a row.
std::vector<std::uint8_t> rasterize_mask_coverage(const LassoMask& mask, const PixelRect& rect);

// Cuts `image`, which shows document rectangle `rect`, to the mask: outside pixels become fully
// transparent, edge pixels lose alpha.
void apply_crop_mask(const LassoMask& mask, BgraImage& image, const PixelRect& rect);

// The same for an output image that `projection` mapped the document into.
void apply_projected_crop_mask(const LassoMask& mask, BgraImage& image,
                               const OutputProjection& projection);

}  // namespace brivanta::render
