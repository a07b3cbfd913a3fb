#pragma once

#include <optional>

#include "core/geometry.hpp"

namespace brivanta::text {

// An affine map from drawing coordinates to canvas pixels:
//   x' = m11·x + m21·y + dx,   y' = m12·x + m22·y + dy.
// The painter draws through exactly these numbers, and the inverse and the mapping below use the
// painter's own arithmetic, so a region worked out through them matches what gets drawn.
struct Transform {
    double m11 = 1;
    double m12 = 0;
    double m21 = 0;
    double m22 = 1;
    double dx = 0;
    double dy = 0;

    static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

    double determinant() const;
    // None where the painter finds no inverse: a determinant (for a plain scale, a factor)
    // within 1e-12 of 0.
    std::optional<Transform> inverted() const;
    core::Point<double> map(core::Point<double> point) const;
};

} // namespace brivanta::text
