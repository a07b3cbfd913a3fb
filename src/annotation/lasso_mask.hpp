#pragma once

#include <array>
#include <optional>
#include <memory>
#include <vector>

#include "annotation/geometry.hpp"

namespace brivanta::annotation {

// The document's crop or lasso mask: the cleaned outline polygon (implicitly closed), its fill
// triangulation and the bounds of the points. Immutable once built; the document, its history and
// the renderers share the two lists.
struct LassoMask {
    std::shared_ptr<const std::vector<Point>> points;
    std::shared_ptr<const std::vector<std::array<Point, 3>>> triangles;
    Rect bounds;
};

// Equal when both lists and the bounds are equal value by value (a NaN is never equal).
bool lasso_mask_equals(const LassoMask& a, const LassoMask& b);
bool optional_lasso_mask_equals(const std::optional<LassoMask>& a, const std::optional<LassoMask>& b);

}  // namespace brivanta::annotation
