/*
 * Turns a detected text quadrilateral into a frame that can be sampled pixel by pixel, and does
 * the size arithmetic around it. `build_line_crop` rejects unusable quads, then solves the
 * projective coefficients that `LineCrop::map` evaluates. The points `map` yields are in image
 * pixels, the coordinates `sample_bilinear` takes. `line_sub_quad` goes back from a section of the
 * frame to an image quad, and `quad_pixel_bounds` reduces a quad to whole pixels. Nothing here
 * keeps state between calls.
 */
#include "ocr/ppocr/line_crop.hpp"

#include <algorithm>
#include <cmath>

#include "ocr/ocr_error.hpp"

namespace brivanta::ocr::ppocr {

namespace {

using core::ErrorKind;

constexpr std::uint64_t kMaxRecognitionWidth = 16'384;

double distance(const OcrPoint& a, const OcrPoint& b) {
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// Twice the signed area of triangle a, b, c; the sign tells which way the path turns at b. For
// (0,0), (1,0), (1,1) it is 1, and for three points on one line it is 0.
double cross(const OcrPoint& a, const OcrPoint& b, const OcrPoint& c) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(c.x) - a.x);
}

// The four neighbours of a point and its weights, the point clamped to the image.
struct BilinearCell {
    std::size_t p00, p01, p10, p11; // pixel indexes: row y0 or y1, column x0 or x1
    float fx, fy;
};

// Needs a width and height of at least 1, since the last valid index is computed as size minus
// one.
BilinearCell bilinear_cell(std::uint32_t width, std::uint32_t height, float x, float y) {
    const float max_x = static_cast<float>(width - 1);
    const float max_y = static_cast<float>(height - 1);
    // Clamping comes before the integer conversion, so truncation equals floor and no index can
    // leave the image.
    x = std::clamp(x, 0.0f, max_x);
    y = std::clamp(y, 0.0f, max_y);
    const auto x0 = static_cast<std::uint32_t>(x);
    const auto y0 = static_cast<std::uint32_t>(y);
    // On the last column x1 falls back to x0, so the cell repeats that column instead of reading
    // past the row.
    const std::uint32_t x1 = std::min(x0 + 1, width - 1);
    const std::uint32_t y1 = std::min(y0 + 1, height - 1);
    return {std::size_t{y0} * width + x0, std::size_t{y0} * width + x1,
            std::size_t{y1} * width + x0, std::size_t{y1} * width + x1,
            x - static_cast<float>(x0), y - static_cast<float>(y0)};
}

// Blends along x in both rows, then along y. With fx 0.25 and fy 0.5 the weights are 0.375 for p00
// and p10, and 0.125 for p01 and p11.
Rgb interpolate(const BilinearCell& cell, const float* p00, const float* p01, const float* p10,
                const float* p11) {
    const float fx = cell.fx, fy = cell.fy;
    float channel[3];
    for (int k = 0; k < 3; ++k) {
        channel[k] =
            (p11[k] * fx + p10[k] * (1 - fx)) * fy + (p01[k] * fx + p00[k] * (1 - fx)) * (1 - fy);
    }
    return {channel[0], channel[1], channel[2]};
}

} // namespace

Rgb sample_bilinear(const OcrRgbImage& image, float x, float y) {
    // The byte form goes first because `pixels` is empty when `bgra` is set.
    if (image.bgra) return sample_bilinear(BgraPixels{image.bgra, image.width, image.height}, x, y);
    const BilinearCell cell = bilinear_cell(image.width, image.height, x, y);
    const float* pixels = image.pixels.data();
    return interpolate(cell, pixels + cell.p00 * 3, pixels + cell.p01 * 3, pixels + cell.p10 * 3,
                       pixels + cell.p11 * 3);
}

Rgb sample_bilinear(const BgraPixels& image, float x, float y) {
    const BilinearCell cell = bilinear_cell(image.width, image.height, x, y);
    // Each neighbour is composited before blending, as in the float image. Blending raw colour and
    // alpha separately would give other values wherever alpha varies.
    const auto at = [&](std::size_t pixel) {
        const Rgb rgb = composite_over_white(image.bgra + pixel * 4);
        return std::array<float, 3>{rgb.r, rgb.g, rgb.b};
    };
    const auto p00 = at(cell.p00), p01 = at(cell.p01), p10 = at(cell.p10), p11 = at(cell.p11);
    return interpolate(cell, p00.data(), p01.data(), p10.data(), p11.data());
}

bool quad_is_convex(const Quad& quad) {
    for (const auto& point : quad) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    }
    // Either winding is accepted, but all four corners must turn the same way. A crossed quad
    // mixes signs, and a corner on a straight line has an area near 0, so both fail.
    bool all_positive = true, all_negative = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const double area = cross(quad[i], quad[(i + 1) % 4], quad[(i + 2) % 4]);
        all_positive = all_positive && area > 1e-4;
        all_negative = all_negative && area < -1e-4;
    }
    return all_positive || all_negative;
}

OcrPoint LineCrop::map(double u, double v) const {
    if (flipped) {
        u = 1 - u;
        v = 1 - v;
    }
    // `build_line_crop` accepts only frames where w stays positive for u and v in 0..1, so the
    // division is sound inside the frame.
    const double w = g * u + h * v + 1;
    return {static_cast<float>((a * u + b * v + c) / w),
            static_cast<float>((d * u + e * v + f) / w)};
}

core::Result<LineCrop> build_line_crop(const Quad& input) {
    if (!quad_is_convex(input)) return ocr_error(ErrorKind::bad_input, "OCR 检测框退化或自交");
    Quad quad = input;
    // The longer of two opposite edges sets each size, so a slanted quad is not sampled below its
    // larger side.
    double width = std::round(std::max(distance(quad[0], quad[1]), distance(quad[3], quad[2])));
    double height = std::round(std::max(distance(quad[0], quad[3]), distance(quad[1], quad[2])));
    // Sides shorter than half a pixel round to 0; they must be refused before the ratio below
    // divides by width.
    if (width == 0 || height == 0) return ocr_error(ErrorKind::bad_input, "OCR 检测框退化");
    // A tall region reads down its long side: a quarter turn of the frame counter-clockwise.
    if (height / width >= 1.5) {
        // A 20 by 100 quad has ratio 5, so the old top-right corner becomes the first one and the
        // frame becomes 100 by 20.
        quad = {input[1], input[2], input[3], input[0]};
        std::swap(width, height);
    }
    const double x0 = quad[0].x, y0 = quad[0].y, x1 = quad[1].x, y1 = quad[1].y;
    const double x2 = quad[2].x, y2 = quad[2].y, x3 = quad[3].x, y3 = quad[3].y;
    const double det = (x1 - x2) * (y3 - y2) - (y1 - y2) * (x3 - x2);
    if (std::abs(det) < 1e-8) return ocr_error(ErrorKind::bad_input, "OCR 透视矩阵不可逆");
    // Both sums are 0 for a parallelogram, which makes g and h 0 and the mapping affine. Otherwise
    // they measure the perspective to solve for.
    const double ex = x0 - x1 + x2 - x3;
    const double fy = y0 - y1 + y2 - y3;
    LineCrop crop;
    crop.width = static_cast<std::uint64_t>(width);
    crop.height = static_cast<std::uint64_t>(height);
    crop.g = ((y3 - y2) * ex - (x3 - x2) * fy) / det;
    crop.h = ((x1 - x2) * fy - (y1 - y2) * ex) / det;
    // Chosen so that the unit square's corners land on the quad's: at (1, 0) the numerator is x1 *
    // (g + 1) and w is g + 1, giving x1.
    crop.a = x1 * crop.g + (x1 - x0);
    crop.b = x3 * crop.h + (x3 - x0);
    crop.c = x0;
    crop.d = y1 * crop.g + (y1 - y0);
    crop.e = y3 * crop.h + (y3 - y0);
    crop.f = y0;
    for (const double value : {crop.a, crop.b, crop.c, crop.d, crop.e, crop.f, crop.g, crop.h}) {
        if (!std::isfinite(value)) return ocr_error(ErrorKind::bad_input, "OCR 透视矩阵无效");
    }
    // w is linear in u and v, so its minimum over the unit square lies at a corner. Its corner
    // values are 1, g + 1, h + 1 and g + h + 1; checking the last three covers the whole frame.
    if (crop.g + 1 <= 1e-8 || crop.h + 1 <= 1e-8 || crop.g + crop.h + 1 <= 1e-8) {
        return ocr_error(ErrorKind::bad_input, "OCR 透视矩阵无效");
    }
    return crop;
}

// Scales the crop to the model height, keeping its proportions. A 201 by 40 crop at height 48
// gives 241.2, so width 242 and padded 244.
core::Result<RecognitionWidth> recognition_input_width(std::uint64_t crop_width,
                                                       std::uint64_t crop_height,
                                                       std::uint32_t model_height) {
    const auto too_long = [] {
        return ocr_error(ErrorKind::budget, "OCR 单行过长，请缩小识别范围");
    };
    if (crop_height == 0) return too_long();
    const double ratio = std::ceil(static_cast<double>(crop_width) * model_height /
                                   static_cast<double>(crop_height));
    // The limit is tested on the double, before the conversion to an integer could go out of
    // range.
    if (!(ratio <= static_cast<double>(kMaxRecognitionWidth))) return too_long();
    const std::uint64_t width = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(ratio));
    // Rounds up to a multiple of 4, with 8 as the smallest input; a width of 3 is padded to 8.
    const std::uint64_t padded = (std::max<std::uint64_t>(8, width) + 3) / 4 * 4;
    if (padded > kMaxRecognitionWidth) return too_long();
    return RecognitionWidth{width, padded};
}

std::optional<Quad> line_sub_quad(const LineCrop& crop, double s, double t) {
    if (!std::isfinite(s) || !std::isfinite(t) || s < 0 || t > 1 || !(s < t)) return std::nullopt;
    // map() applies the flip, so the section reads the same way as the line.
    const Quad quad{crop.map(s, 0), crop.map(t, 0), crop.map(t, 1), crop.map(s, 1)};
    // A very narrow section can collapse once its corners are rounded to float, so the result is
    // tested again.
    if (!quad_is_convex(quad)) return std::nullopt;
    return quad;
}

std::optional<OcrBox> quad_pixel_bounds(const Quad& quad, std::uint32_t width,
                                        std::uint32_t height) {
    double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
    for (const auto& point : quad) {
        if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
        min_x = std::min<double>(min_x, point.x);
        min_y = std::min<double>(min_y, point.y);
        max_x = std::max<double>(max_x, point.x);
        max_y = std::max<double>(max_y, point.y);
    }
    // Clamps while still in double, because converting a negative or too large value to unsigned
    // is undefined.
    const auto clamp_to = [](double value, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::clamp(value, 0.0, static_cast<double>(limit)));
    };
    // Rounds outward so partly covered pixels count: x from 2.3 to 7.1 gives 2 to 8, a box 6 wide.
    // In an image 5 wide the right edge stops at 5.
    const std::uint32_t x0 = clamp_to(std::floor(min_x), width);
    const std::uint32_t y0 = clamp_to(std::floor(min_y), height);
    const std::uint32_t x1 = clamp_to(std::ceil(max_x), width);
    const std::uint32_t y1 = clamp_to(std::ceil(max_y), height);
    // Also catches quads wholly outside the image, whose two edges clamp to the same border.
    if (x0 >= x1 || y0 >= y1) return std::nullopt;
    return OcrBox{x0, y0, x1 - x0, y1 - y0};
}

} // namespace brivanta::ocr::ppocr
