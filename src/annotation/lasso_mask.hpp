#pragma once

#include <optional>

#include "render/crop_mask.hpp"

namespace brivanta::annotation {

// The document's crop or lasso mask, built by the renderer's lasso builder and shared by the
// document, its history and the renderers.
using LassoMask = render::LassoMask;

// Equal when both lists and the bounds are equal value by value (a NaN is never equal); a mask
// without lists equals only another without lists.
bool lasso_mask_equals(const LassoMask& a, const LassoMask& b);
bool optional_lasso_mask_equals(const std::optional<LassoMask>& a, const std::optional<LassoMask>& b);

}  // namespace brivanta::annotation
