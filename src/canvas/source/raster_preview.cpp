/*
 * Scales part of an image with four bytes per pixel down to a bounded raster, and flattens
 * transparency onto a checkerboard or black. plan_raster_preview chooses a scale and a whole-pixel
 * rectangle in the scaled grid; render_raster_preview takes that plan, checks it against the
 * source buffer and averages source pixels into each output pixel. The rectangle means nothing
 * without its scale, so the two must travel together. Byte 3 of a pixel is read as alpha, and the
 * three colour bytes are treated alike, so their order does not matter here.
 */
#include "canvas/source/raster_preview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "render/raster.hpp"

namespace brivanta::canvas {

namespace {

core::Error preview_error(const char* zh) {
    return render::render_error(core::ErrorKind::internal, zh);
}

// Adding 127 makes the integer division round to nearest: c = 100, a = 128, grey = 224 gives
// (12800 + 28448 + 127) / 255 = 162. `a` must not exceed 255, or 255 - a wraps.
std::uint8_t checkerboard_channel(std::uint32_t c, std::uint32_t a, std::uint32_t grey) {
    return static_cast<std::uint8_t>((c * a + (255 - a) * grey + 127) / 255);
}

std::uint32_t clamp_to_u32(double value) {
    // The negated test also sends NaN to 0. Casting NaN or an out-of-range double to an integer is
    // undefined, so both ends are handled before the cast.
    if (!(value > 0.0)) return 0;
    if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

std::uint8_t round_to_byte(double value) {
    // Clamping comes before the cast because a weighted mean can land slightly above 255 through
    // floating-point error.
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

}  // namespace

std::uint8_t checkerboard_grey(std::uint64_t x, std::uint64_t y) {
    // Pixel (20, 5) gives 1 + 0, odd, so 192; pixel (20, 20) gives 1 + 1, even, so 224.
    return ((x / 16 + y / 16) % 2 == 0) ? 224 : 192;
}

std::vector<std::uint8_t> checkerboard_composite(std::span<const std::uint8_t> pixels,
                                                 std::uint32_t row_length, PixelOrigin origin) {
    std::vector<std::uint8_t> out(pixels.size());
    // Avoids dividing by zero below; the result is then all zero bytes, as long as the input.
    if (row_length == 0) return out;
    const std::size_t count = pixels.size() / 4;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* in = pixels.data() + i * 4;
        std::uint8_t* to = out.data() + i * 4;
        const std::uint32_t a = in[3];
        // A shortcut only: with a = 255 the blend returns the colour unchanged.
        if (a == 255) {
            to[0] = in[0], to[1] = in[1], to[2] = in[2], to[3] = 255;
            continue;
        }
        // Adding the origin keeps the pattern fixed to the image when the buffer is a crop: with
        // origin.x = 8 the first cell is 8 pixels wide.
        const std::uint32_t grey = checkerboard_grey(origin.x + i % row_length, origin.y + i / row_length);
        for (int c = 0; c < 3; ++c) to[c] = checkerboard_channel(in[c], a, grey);
        to[3] = 255;
    }
    return out;
}

std::vector<std::uint8_t> premultiply_over_black(std::span<const std::uint8_t> pixels) {
    std::vector<std::uint8_t> out(pixels.size());
    // An incomplete pixel at the end is skipped and its bytes stay zero. The division below rounds
    // down, unlike checkerboard_channel: 200 at alpha 128 gives 25600 / 255 = 100.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const std::uint32_t a = pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c)
            out[i + c] = static_cast<std::uint8_t>(pixels[i + c] * a / 255);
        out[i + 3] = 255;
    }
    return out;
}

bool rect_has_transparent_pixel(std::span<const std::uint8_t> pixels, std::uint32_t row_length,
                                std::uint32_t y0, std::uint32_t y1, std::uint32_t x0,
                                std::uint32_t x1) {
    for (std::uint32_t y = y0; y < y1; ++y) {
        // Nothing here checks the rectangle against the buffer, so the caller must. The cast comes
        // first so that the product is not computed in 32 bits.
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * row_length * 4;
        for (std::uint32_t x = x0; x < x1; ++x)
            if (row[static_cast<std::size_t>(x) * 4 + 3] < 255) return true;
    }
    return false;
}

core::Result<RasterPlan> plan_raster_preview(const PixelRange& range, double density) {
    // Summed in 64 bits so that a range passing the 32-bit limit is detected instead of wrapping
    // to a small edge.
    const std::uint64_t right = static_cast<std::uint64_t>(range.x) + range.width;
    const std::uint64_t bottom = static_cast<std::uint64_t>(range.y) + range.height;
    if (right > std::numeric_limits<std::uint32_t>::max() ||
        bottom > std::numeric_limits<std::uint32_t>::max())
        return preview_error("贴图预览范围溢出");
    if (range.width == 0 || range.height == 0 || !std::isfinite(density) || !(density > 0.0))
        return preview_error("贴图预览范围或像素密度无效");
    // A density above 1 is capped, so a preview never enlarges the image.
    double s = std::min(density, 1.0);
    // Rounding the edges outward can add pixels after a shrink, so each pass recomputes the
    // rectangle and tests the limits again.
    for (int attempt = 0; attempt < 32; ++attempt) {
        // Near edges round down and far edges round up, so the raster covers the whole range: x =
        // 3, width = 4 at s = 0.5 gives 1 to 4, three columns.
        const std::uint32_t x0 = clamp_to_u32(std::floor(s * range.x));
        const std::uint32_t y0 = clamp_to_u32(std::floor(s * range.y));
        const std::uint32_t x1 = clamp_to_u32(std::ceil(s * static_cast<double>(right)));
        const std::uint32_t y1 = clamp_to_u32(std::ceil(s * static_cast<double>(bottom)));
        if (x1 < x0 || y1 < y0) return preview_error("贴图预览栅格溢出");
        if (x1 == x0 || y1 == y0) return preview_error("贴图预览栅格为空");
        const std::uint32_t w = x1 - x0, h = y1 - y0;
        const double area = static_cast<double>(w) * h;
        if (w > kMaxRasterSide || h > kMaxRasterSide || area > static_cast<double>(kMaxRasterPixels)) {
            // Area falls with the square of the scale, hence the root, while sides fall linearly;
            // the smallest factor satisfies all three limits. The last factor leaves a little room
            // for the outward rounding. For 20000 × 10000 at the origin the factors are 0.2,
            // 0.8192 and 1.6384, and the next pass gives 4000 × 2000, exactly the pixel limit.
            s *= std::min({std::sqrt(static_cast<double>(kMaxRasterPixels) / area),
                           static_cast<double>(kMaxRasterSide) / w,
                           static_cast<double>(kMaxRasterSide) / h}) *
                 0.999999;
            continue;
        }
        constexpr double kMaxFloat = 3.4028234663852886e38;
        // Dividing by the scale gives image coordinates again, and capture_screen_rect_f32 stores
        // such values as floats. A density of 1e-40 would pass the size limits but fails here.
        if (x1 / s > kMaxFloat || y1 / s > kMaxFloat)
            return preview_error("贴图预览坐标超出浮点显示范围");
        return RasterPlan{{x0, y0, w, h}, s};
    }
    return preview_error("贴图预览栅格未收敛到输出预算");
}

core::Result<std::vector<std::uint8_t>> render_raster_preview(std::uint32_t width,
                                                              std::uint32_t height,
                                                              std::span<const std::uint8_t> pixels,
                                                              const RasterPlan& plan,
                                                              bool keep_alpha) {
    const std::uint64_t source_pixels = static_cast<std::uint64_t>(width) * height;
    // Keeps source_pixels * 4 in the buffer size check below from wrapping around.
    if (source_pixels >= (std::uint64_t{1} << 62)) return preview_error("贴图预览源尺寸溢出");
    const PixelRange& r = plan.raster;
    // RasterPlan is a plain struct that anyone can fill in, so the limits kept by
    // plan_raster_preview are tested again.
    const bool valid = width >= 1 && width <= 65'535 && height >= 1 && height <= 65'535 &&
                       source_pixels <= render::kComposePixelBudget &&
                       pixels.size() == source_pixels * 4 && r.width != 0 && r.height != 0 &&
                       r.width <= kMaxRasterSide && r.height <= kMaxRasterSide &&
                       static_cast<std::uint64_t>(r.width) * r.height <= kMaxRasterPixels &&
                       std::isfinite(plan.scale) && plan.scale > 0.0 && plan.scale <= 1.0;
    if (!valid) return preview_error("贴图显示预览尺寸或像素缓冲无效");
    if (static_cast<std::uint64_t>(r.x) + r.width > std::numeric_limits<std::uint32_t>::max() ||
        static_cast<std::uint64_t>(r.y) + r.height > std::numeric_limits<std::uint32_t>::max())
        return preview_error("贴图预览栅格溢出");
    const double s = plan.scale;
    const double w = width, h = height;
    // These bounds enclose each source pixel the loops read. The far edge can pass the image
    // because the plan rounds it up: width 5 at s = 0.5 gives three columns, and 3 / 0.5 = 6 is
    // cut to 5.
    const double sx0 = std::min(std::floor(r.x / s), w);
    const double sx1 = std::min(std::ceil((static_cast<double>(r.x) + r.width) / s), w);
    const double sy0 = std::min(std::floor(r.y / s), h);
    const double sy1 = std::min(std::ceil((static_cast<double>(r.y) + r.height) / s), h);
    if (sx1 <= sx0 || sy1 <= sy0) return preview_error("贴图预览栅格超出原图");

    std::vector<std::uint8_t> out;
    try {
        // Reserves the exact output size, so the appends below never reallocate and running out of
        // memory comes back as an error instead of an exception.
        out.reserve(static_cast<std::size_t>(r.width) * r.height * 4);
    } catch (const std::bad_alloc&) {
        return render::render_error(core::ErrorKind::budget, "贴图预览内存不足");
    }
    // One scan ahead of the loops spares fully opaque areas the alpha test for each sample.
    const bool opaque = !keep_alpha &&
                        !rect_has_transparent_pixel(pixels, width, static_cast<std::uint32_t>(sy0),
                                                    static_cast<std::uint32_t>(sy1),
                                                    static_cast<std::uint32_t>(sx0),
                                                    static_cast<std::uint32_t>(sx1));
    for (std::uint32_t row = 0; row < r.height; ++row) {
        // Edges are computed from the index rather than accumulated, so one row's bottom equals
        // the next row's top and no error builds up.
        const double top = std::min((static_cast<double>(r.y) + row) / s, h);
        const double bottom = std::min((static_cast<double>(r.y) + row + 1) / s, h);
        for (std::uint32_t column = 0; column < r.width; ++column) {
            const double left = std::min((static_cast<double>(r.x) + column) / s, w);
            const double right = std::min((static_cast<double>(r.x) + column + 1) / s, w);
            const double q = (right - left) * (bottom - top);
            // A cell lying wholly past the image edge is clipped to zero area, which would make
            // the divisions by q meaningless.
            if (!(q > 0.0)) return preview_error("贴图预览采样格为空");
            double sums[3] = {0, 0, 0};
            double weight_sum = 0.0;
            const auto i_end = static_cast<std::uint32_t>(std::ceil(bottom));
            const auto j_end = static_cast<std::uint32_t>(std::ceil(right));
            for (auto i = static_cast<std::uint32_t>(std::floor(top)); i < i_end; ++i) {
                // The weight is the overlap of source row and cell: at s = 0.4 the first cell
                // spans 0 to 2.5, so rows 0 and 1 count 1 and row 2 counts 0.5.
                const double vy = std::min(bottom, i + 1.0) - std::max(top, static_cast<double>(i));
                const std::uint8_t* line = pixels.data() + static_cast<std::size_t>(i) * width * 4;
                for (auto j = static_cast<std::uint32_t>(std::floor(left)); j < j_end; ++j) {
                    const double v = (std::min(right, j + 1.0) - std::max(left, static_cast<double>(j))) * vy;
                    const std::uint8_t* p = line + static_cast<std::size_t>(j) * 4;
                    if (keep_alpha) {
                        // Weighting colour by alpha keeps the hidden colour of transparent pixels
                        // out of the average.
                        const double va = v * p[3];
                        weight_sum += va;
                        for (int c = 0; c < 3; ++c) sums[c] += p[c] * va;
                    } else if (opaque || p[3] == 255) {
                        for (int c = 0; c < 3; ++c) sums[c] += p[c] * v;
                    } else {
                        // The grey is taken at the source pixel and blended before averaging, so
                        // the pattern shrinks together with the image.
                        const std::uint32_t grey = checkerboard_grey(j, i);
                        for (int c = 0; c < 3; ++c)
                            sums[c] += checkerboard_channel(p[c], p[3], grey) * v;
                    }
                }
            }
            if (keep_alpha) {
                const std::uint8_t alpha = round_to_byte(weight_sum / q);
                // Also catches a weight_sum of zero, which the colour division below could not
                // take. Two equal samples, 200 at alpha 255 and 0 at alpha 0, give alpha 128 and
                // colour 200.
                if (alpha == 0) {
                    out.insert(out.end(), {0, 0, 0, 0});
                    continue;
                }
                for (int c = 0; c < 3; ++c) out.push_back(round_to_byte(sums[c] / weight_sum));
                out.push_back(alpha);
            } else {
                for (int c = 0; c < 3; ++c) out.push_back(round_to_byte(sums[c] / q));
                out.push_back(255);
            }
        }
    }
    return out;
}

}  // namespace brivanta::canvas
