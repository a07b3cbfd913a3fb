#pragma once

#include <array>
#include <optional>

#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

// The checked projective mapping of a convex text quad: H(0,0), H(1,0), H(1,1), H(0,1) are its
// corners in reading order, u runs along the text and v across it.
struct QuadHomography {
    OcrQuad points;
    std::array<double, 8> forward; // a, b, c, d, e, f, g, h of H(u, v)
    std::array<double, 9> inverse; // image point → (u, v) up to the third row
};

std::optional<QuadHomography> quad_homography_from_points(const OcrQuad& quad);

// H(u, v), each coordinate computed in f64 and rounded to f32.
OcrPoint apply_homography(const QuadHomography& homography, double u, double v);

struct UnitPoint {
    double u, v;
};
// (u, v) of an image point, or nothing where the mapping is singular or not finite.
std::optional<UnitPoint> apply_inverse_homography(const QuadHomography& homography, double x,
                                                  double y);

// The homography of a quad whose corners all lie inside the rectangle (edges included).
std::optional<QuadHomography> quad_homography_within_rect(const OcrQuad& quad, const OcrBox& rect);

enum class ReadingDirection { Ltr, Rtl, Ttb, Btt };
ReadingDirection quad_reading_direction(const QuadHomography& homography);

} // namespace brivanta::ocr
