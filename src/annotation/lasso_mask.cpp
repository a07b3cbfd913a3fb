/*
 * Turns a drawn lasso into a mask: the points are cleaned, checked for count and extent and
 * tessellated with the non-zero rule, then the triangles are checked for area before both lists go
 * behind shared pointers. A failure at any step gives nothing, so a mask built here has both
 * lists. The comparisons go by content, so masks built separately can be equal.
 */
#include "annotation/lasso_mask.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

#include "vector/tessellator.hpp"

namespace brivanta::annotation {

namespace {

template <class T>
bool shared_lists_equal(const std::shared_ptr<const std::vector<T>>& a, const std::shared_ptr<const std::vector<T>>& b) {
    // With a list missing the pointers themselves are compared, so two nulls are equal and no null
    // is dereferenced.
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

namespace {

constexpr float kClosePointDistance = 0.25f;

float distance(core::PointF a, core::PointF b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::vector<core::PointF> clean_lasso_points(std::span<const core::PointF> points) {
    std::vector<core::PointF> kept;
    kept.reserve(points.size());
    for (const core::PointF& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        // Measured from the last kept point, not the last input point, so slow movement still adds
        // up: of x 0, 0.2 and 0.4 the middle one goes and 0.4 stays.
        if (!kept.empty() && distance(p, kept.back()) <= kClosePointDistance) continue;
        kept.push_back(p);
    }
    // The polygon closes itself, so an end point back at the start would only add a tiny edge.
    if (kept.size() >= 2 && distance(kept.back(), kept.front()) <= kClosePointDistance) kept.pop_back();
    return kept;
}

}  // namespace

std::optional<LassoMask> build_lasso_mask(std::span<const core::PointF> input) {
    std::vector<core::PointF> points = clean_lasso_points(input);
    if (points.size() < 3) return std::nullopt;
    const core::RectF bounds = core::points_bounds(points);
    if (bounds.width < 5.0f || bounds.height < 5.0f) return std::nullopt;
    const std::vector<core::PointF> contours[1] = {points};
    auto triangulation = vector::Triangulation::with_default_capacity();
    if (!vector::fill_tessellate(contours, vector::FillRule::NonZero, 0.03, triangulation))
        return std::nullopt;
    std::vector<MaskTriangle> triangles;
    triangles.reserve(triangulation.indices.size() / 3);
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < triangulation.indices.size(); i += 3) {
        const MaskTriangle t{triangulation.vertices[triangulation.indices[i]],
                         triangulation.vertices[triangulation.indices[i + 1]],
                         triangulation.vertices[triangulation.indices[i + 2]]};
        // The absolute value makes triangles wound in opposite directions add up instead of
        // cancelling. Points along the diagonal from (0, 0) to (10, 10) pass the bounds check but
        // have no area.
        area += std::abs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x)) / 2.0f;
        triangles.push_back(t);
    }
    if (area < 1.0f) return std::nullopt;
    return LassoMask{std::make_shared<const std::vector<core::PointF>>(std::move(points)),
                     std::make_shared<const std::vector<MaskTriangle>>(std::move(triangles)), bounds};
}

}  // namespace brivanta::annotation
