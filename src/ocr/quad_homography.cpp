/*
 * Turns four corner points into a pair of projective maps, from the unit square to the image and
 * back, and rejects shapes for which the maps would be degenerate. Corner order carries meaning:
 * it fixes which way u and v run, and the reading direction is later taken from it. The rectangle
 * variant only adds a bounds test before the common builder, and the mapping functions then work
 * on the finished struct without repeating the shape checks.
 */
#include "ocr/quad_homography.hpp"

#include <cmath>

namespace brivanta::ocr {

namespace {

constexpr double kMaxCoordinate = 1'000'000;

double side(const OcrPoint& a, const OcrPoint& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// Cross product of the edges a→b and b→c. With y pointing down, a clockwise turn on screen is
// positive: (0,0), (10,0), (10,5) gives 50.
double corner_cross(const OcrPoint& a, const OcrPoint& b, const OcrPoint& c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - b.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - b.x);
}

} // namespace

std::optional<QuadHomography> quad_homography_from_points(const OcrQuad& quad) {
    for (const auto& p : quad) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kMaxCoordinate ||
            std::abs(p.y) > kMaxCoordinate) {
            return std::nullopt;
        }
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const double length = side(quad[i], quad[(i + 1) % 4]);
        if (length < 1e-4 || length > 65'535) return std::nullopt;
        // Requiring a positive turn at all four corners rejects concave, self-crossing and
        // counter-clockwise quads as well as collinear corners.
        if (corner_cross(quad[i], quad[(i + 1) % 4], quad[(i + 2) % 4]) <= 1e-8)
            return std::nullopt;
    }
    const double x0 = quad[0].x, y0 = quad[0].y, x1 = quad[1].x, y1 = quad[1].y;
    const double x2 = quad[2].x, y2 = quad[2].y, x3 = quad[3].x, y3 = quad[3].y;
    const double det = (x1 - x2) * (y3 - y2) - (y1 - y2) * (x3 - x2);
    if (std::abs(det) < 1e-12) return std::nullopt;
    // Both are zero for a parallelogram, which leaves g and h at 0 and the map affine. The
    // trapezoid (0,0), (4,0), (3,2), (1,2) has ex = -2, fy = 0 and det = -4, so g = 0 and h = 1.
    const double ex = x0 - x1 + x2 - x3, fy = y0 - y1 + y2 - y3;
    const double g = ((y3 - y2) * ex - (x3 - x2) * fy) / det;
    const double h = ((x1 - x2) * fy - (y1 - y2) * ex) / det;
    const double a = x1 * g + (x1 - x0), b = x3 * h + (x3 - x0), c = x0;
    const double d = y1 * g + (y1 - y0), e = y3 * h + (y3 - y0), f = y0;
    // Inverse of [[a b c] [d e f] [g h 1]] by its adjugate.
    const std::array<double, 9> adjugate{e - f * h,     c * h - b,     b * f - c * e,
                                         f * g - d,     a - c * g,     c * d - a * f,
                                         d * h - e * g, b * g - a * h, a * e - b * d};
    const double determinant = a * (e - f * h) - b * (d - f * g) + c * (d * h - e * g);
    if (!std::isfinite(determinant) || std::abs(determinant) < 1e-12) return std::nullopt;
    QuadHomography homography{quad, {a, b, c, d, e, f, g, h}, {}};
    for (std::size_t i = 0; i < 9; ++i) {
        homography.inverse[i] = adjugate[i] / determinant;
        if (!std::isfinite(homography.inverse[i])) return std::nullopt;
    }
    for (const double value : homography.forward) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return homography;
}

OcrPoint apply_homography(const QuadHomography& homography, double u, double v) {
    const auto& m = homography.forward;
    // For a convex quad w is positive at the four corners and linear between them, so it cannot
    // reach zero inside the unit square.
    const double w = m[6] * u + m[7] * v + 1;
    return {static_cast<float>((m[0] * u + m[1] * v + m[2]) / w),
            static_cast<float>((m[3] * u + m[4] * v + m[5]) / w)};
}

std::optional<UnitPoint> apply_inverse_homography(const QuadHomography& homography, double x,
                                                  double y) {
    const auto& m = homography.inverse;
    const double w = m[6] * x + m[7] * y + m[8];
    // Written as a negation so that a NaN w is refused too.
    if (!(std::abs(w) > 1e-8)) return std::nullopt;
    const double u = (m[0] * x + m[1] * y + m[2]) / w;
    const double v = (m[3] * x + m[4] * y + m[5]) / w;
    if (!std::isfinite(u) || !std::isfinite(v)) return std::nullopt;
    return UnitPoint{u, v};
}

std::optional<QuadHomography> quad_homography_within_rect(const OcrQuad& quad, const OcrBox& rect) {
    if (rect.width == 0 || rect.height == 0) return std::nullopt;
    const double right = static_cast<double>(rect.x) + rect.width;
    const double bottom = static_cast<double>(rect.y) + rect.height;
    for (const auto& p : quad) {
        const double x = p.x, y = p.y;
        if (!(x >= rect.x && x <= right && y >= rect.y && y <= bottom)) return std::nullopt;
    }
    return quad_homography_from_points(quad);
}

ReadingDirection quad_reading_direction(const QuadHomography& homography) {
    const OcrPoint start = apply_homography(homography, 0, 0.5);
    const OcrPoint end = apply_homography(homography, 1, 0.5);
    const double dx = static_cast<double>(end.x) - start.x,
                 dy = static_cast<double>(end.y) - start.y;
    // Compares the midpoints of the u = 0 and u = 1 edges; an exact diagonal counts as horizontal.
    if (std::abs(dy) <= std::abs(dx)) return dx < 0 ? ReadingDirection::Rtl : ReadingDirection::Ltr;
    return dy < 0 ? ReadingDirection::Btt : ReadingDirection::Ttb;
}

} // namespace brivanta::ocr
