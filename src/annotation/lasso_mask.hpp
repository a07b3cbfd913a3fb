#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/geometry.hpp"

namespace brivanta::annotation {

// One triangle of a mask's fill triangulation.
using MaskTriangle = std::array<core::PointF, 3>;

// The document's crop or lasso mask: the cleaned, implicitly closed polygon, its fill triangulation and its bounds.
// Immutable once built; the document, its history and renderers share the lists.
struct LassoMask {
    std::shared_ptr<const std::vector<core::PointF>> points;
    std::shared_ptr<const std::vector<MaskTriangle>> triangles;
    core::RectF bounds;
};

// Nothing for an unusable lasso: fewer than three distinct points, bounds under 5 × 5 px, an
// area under 1 px² or a failed tessellation.
std::optional<LassoMask> build_lasso_mask(std::span<const core::PointF> points);

// Equal when both lists and the bounds are equal value by value (a NaN is never equal); a mask
// without lists equals only another without lists.
bool lasso_mask_equals(const LassoMask& a, const LassoMask& b);
bool optional_lasso_mask_equals(const std::optional<LassoMask>& a, const std::optional<LassoMask>& b);

}  // namespace brivanta::annotation
