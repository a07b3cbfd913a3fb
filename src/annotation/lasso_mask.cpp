#include "annotation/lasso_mask.hpp"

namespace brivanta::annotation {

namespace {

template <class T>
bool shared_lists_equal(const std::shared_ptr<const std::vector<T>>& a, const std::shared_ptr<const std::vector<T>>& b) {
    if (!a || !b) return a == b;
    return *a == *b;
}

}  // namespace

bool lasso_mask_equals(const LassoMask& a, const LassoMask& b) {
    return shared_lists_equal(a.points, b.points) && shared_lists_equal(a.triangles, b.triangles) &&
           a.bounds == b.bounds;
}

bool optional_lasso_mask_equals(const std::optional<LassoMask>& a, const std::optional<LassoMask>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return lasso_mask_equals(*a, *b);
}

}  // namespace brivanta::annotation
