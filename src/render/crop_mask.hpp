#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "render/geometry.hpp"
#include "render/output_projection.hpp"
#include "render/raster.hpp"

namespace brivanta::render {

using geometry::PointF;
using geometry::RectF;

using Triangle = std::array<PointF, 3>;

// A lasso mask: the cleaned, implicitly closed polygon, its fill triangulation and its bounds.
// Immutable once built; the document, its history and renderers share the lists.
struct LassoMask {
    std::shared_ptr<const std::vector<PointF>> points;
    std::shared_ptr<const std::vector<Triangle>> triangles;
    RectF bounds;
};

// Nothing for an unusable lasso: fewer than three distinct points, bounds under 5 × 5 px, an
// area under 1 px² or a failed tessellation.
std::optional<LassoMask> build_lasso_mask(std::span<const PointF> points);

// Non-zero coverage of the polygon over `rect` (one byte a pixel, row by row), exact
// horizontally on four sub-scanlines a row.
std::vector<std::uint8_t> rasterize_mask_coverage(const LassoMask& mask, const PixelRect& rect);

// Cuts `image`, which shows document rectangle `rect`, to the mask: outside pixels become fully
// transparent, edge pixels lose alpha.
void apply_crop_mask(const LassoMask& mask, BgraImage& image, const PixelRect& rect);

// The same for an output image that `projection` mapped the document into.
void apply_projected_crop_mask(const LassoMask& mask, BgraImage& image,
                               const render::OutputProjection& projection);

}  // namespace brivanta::render
