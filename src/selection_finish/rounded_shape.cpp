/*
 * Measures how far a point lies from a rounded rectangle and how much of a pixel the shape, or a
 * band along its edge, covers. Coordinates are relative to the shape's top-left corner. Both
 * coverage functions first use the signed distance to settle pixels wholly inside or outside. Just
 * the pixels at an edge take the costly path: point samples for the shape, areas of two grown
 * shapes for the band.
 */
#include "selection_finish/rounded_shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::selection_finish {
namespace {

// Half the diagonal of a unit pixel. An outline farther than this from the centre cannot touch the
// pixel.
constexpr double kHalfDiagonal = 0.70710678118654752440;
constexpr int kSamplesPerSide = 8;
constexpr int kStrips = 32;

struct Box {
    double left, top, right, bottom;
};

// The part of `box` (its own area as 1) inside the shape grown by `c`.
double grown_area(const RoundedContentShape& shape, const Box& box, double c) {
    // Stands for an inner shape that has vanished, so the band has no hole.
    if (c == -std::numeric_limits<double>::infinity()) return 0;
    const double w = shape.width;
    const double h = shape.height;
    const double box_area = (box.right - box.left) * (box.bottom - box.top);
    const Box clipped{std::max(box.left, -c), std::max(box.top, -c), std::min(box.right, w + c),
                      std::min(box.bottom, h + c)};
    if (clipped.right <= clipped.left || clipped.bottom <= clipped.top || box_area <= 0) return 0;
    // The radius grows and shrinks with the offset: radius 8 becomes 12 at c = 4 and 0 at c = -10.
    // A shape with radius 0 keeps square corners.
    const double radius = shape.radius > 0 ? std::min(std::min(w + 2 * c, h + 2 * c) / 2, std::max(shape.radius + c, 0.0))
                                           : 0.0;
    const double straight_left = -c + radius;
    const double straight_right = w + c - radius;
    const double straight_top = -c + radius;
    const double straight_bottom = h + c - radius;
    const double clipped_area = (clipped.right - clipped.left) * (clipped.bottom - clipped.top);
    // A box within the straight columns or rows meets no arc, so its clipped area is exact.
    const bool within_straight = (clipped.left >= straight_left && clipped.right <= straight_right) ||
                                 (clipped.top >= straight_top && clipped.bottom <= straight_bottom);
    if (radius <= 0 || within_straight) return clipped_area / box_area;
    const double strip = (clipped.bottom - clipped.top) / kStrips;
    double inside = 0;
    for (int i = 0; i < kStrips; ++i) {
        const double middle = clipped.top + (i + 0.5) * strip;
        double depth = 0;
        if (middle < straight_top) depth = straight_top - middle;
        else if (middle > straight_bottom) depth = middle - straight_bottom;
        // How far the arc pulls the side in at this strip's middle: radius 10 at depth 6 gives 10
        // - 8 = 2. The maximum keeps rounding errors from putting a negative number under the
        // root.
        const double inset = radius - std::sqrt(std::max(radius * radius - depth * depth, 0.0));
        const double left = std::max(clipped.left, -c + inset);
        const double right = std::min(clipped.right, w + c - inset);
        if (right > left) inside += (right - left) * strip;
    }
    return inside / box_area;
}

}  // namespace

double rounded_rect_signed_distance(const RoundedContentShape& shape, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::numeric_limits<double>::infinity();
    const double half_w = shape.width * 0.5;
    const double half_h = shape.height * 0.5;
    // qx and qy are measured from the corner circle's centre lines. For 100 × 60 with radius 10,
    // the point (0, 0) gives 10 and 10, so a distance of 14.14 - 10 = 4.14; the centre gives -40
    // and -20, so -30.
    const double qx = std::abs(x - half_w) - half_w + shape.radius;
    const double qy = std::abs(y - half_h) - half_h + shape.radius;
    return std::min(std::max(qx, qy), 0.0) + std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) - shape.radius;
}

double rounded_corner_coverage(const RoundedContentShape& shape, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    const double s = rounded_rect_signed_distance(shape, x, y);
    if (s <= -kHalfDiagonal) return 1;
    if (s >= kHalfDiagonal) return 0;
    int inside = 0;
    for (int row = 0; row < kSamplesPerSide; ++row) {
        // Samples sit at the middles of an 8 × 8 grid, the first 0.4375 before the pixel centre.
        const double sy = y - 0.5 + (row + 0.5) / kSamplesPerSide;
        for (int column = 0; column < kSamplesPerSide; ++column) {
            if (rounded_shape_contains(shape, x - 0.5 + (column + 0.5) / kSamplesPerSide, sy)) ++inside;
        }
    }
    return inside / double(kSamplesPerSide * kSamplesPerSide);
}

double rounded_band_coverage(const RoundedContentShape& shape, double x, double y, bool inside, double thickness,
                             double pixel_width, double pixel_height) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(thickness) || !std::isfinite(pixel_width) ||
        !std::isfinite(pixel_height)) {
        return 0;
    }
    const double shorter_half = std::min(shape.width, shape.height) * 0.5;
    // From half the shorter side on, the inside band fills the shape: at 100 × 60 that is a
    // thickness of 30.
    const double inner = inside ? (thickness >= shorter_half ? -std::numeric_limits<double>::infinity() : -thickness) : 0.0;
    const double outer = inside ? 0.0 : thickness;
    double distance = 0;
    if (shape.radius > 0) {
        distance = rounded_rect_signed_distance(shape, x, y);
    } else {
        // Matches the square corners of grown shapes with radius 0. A point 3 right and 3 below a
        // corner lies within a band of 4 here, though its Euclidean distance is 4.24.
        distance = std::max(std::abs(x - shape.width * 0.5) - shape.width * 0.5,
                            std::abs(y - shape.height * 0.5) - shape.height * 0.5);
    }
    const double reach = std::hypot(pixel_width, pixel_height) * 0.5;
    if (distance - reach >= outer || distance + reach <= inner) return 0;
    if (distance - reach >= inner && distance + reach <= outer) return 1;
    const Box box{x - pixel_width * 0.5, y - pixel_height * 0.5, x + pixel_width * 0.5, y + pixel_height * 0.5};
    // The band is the outer shape less the inner one. On a straight left edge with thickness 1.5,
    // the pixel from -2 to -1 is covered by half. The clamp absorbs rounding errors.
    return std::clamp(grown_area(shape, box, outer) - grown_area(shape, box, inner), 0.0, 1.0);
}

bool rounded_shape_contains(const RoundedContentShape& shape, double sx, double sy) {
    const double w = shape.width;
    const double h = shape.height;
    const double r = shape.radius;
    if (sx < 0 || sx > w || sy < 0 || sy > h) return false;
    if (r <= 0) return true;
    if ((sx >= r && sx <= w - r) || (sy >= r && sy <= h - r)) return true;
    // Only corner squares get this far, so the nearest circle centre decides. With radius 10, (4,
    // 4) gives 72 and is inside, while (1, 1) gives 162, more than 100, and is outside.
    const double cx = sx < w * 0.5 ? r : w - r;
    const double cy = sy < h * 0.5 ? r : h - r;
    return (sx - cx) * (sx - cx) + (sy - cy) * (sy - cy) <= r * r;
}


}  // namespace brivanta::selection_finish
