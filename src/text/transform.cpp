/*
 * Passes each calculation to a QTransform built afresh from the six numbers, so no Qt object is
 * kept.
 */
#include "text/transform.hpp"

#include "text/qt_objects.hpp"

namespace brivanta::text {

double Transform::determinant() const { return to_qtransform(*this).determinant(); }

std::optional<Transform> Transform::inverted() const {
    bool invertible = false;
    const QTransform inverse = to_qtransform(*this).inverted(&invertible);
    // For a singular matrix Qt returns the identity, which would otherwise pass for a real
    // inverse.
    if (!invertible) return std::nullopt;
    // The inverse of an affine map is affine, so these six numbers hold all of it.
    return Transform{inverse.m11(), inverse.m12(), inverse.m21(),
                     inverse.m22(), inverse.dx(),  inverse.dy()};
}

core::Point<double> Transform::map(core::Point<double> point) const {
    const QPointF mapped = to_qtransform(*this).map(QPointF(point.x, point.y));
    return {mapped.x(), mapped.y()};
}

} // namespace brivanta::text
