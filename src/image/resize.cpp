/*
 * Holds two separate resamplers for 4-byte pixels. downscale_to_fit_box averages the source block
 * under each output pixel. resize_bgra_image checks the sizes, builds a ResizeJob and calls
 * resize_bgra_rows once a row, which copies, picks the nearest pixel or blends four. Rows share
 * only the job, which they read and never change, so they may run in any order; a row call checks
 * its index and length but relies on the job's source and strides being right.
 */
#include "image/resize.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace brivanta::image {

namespace {

// Clamps before the cast, because converting a double outside the integer's range is undefined.
// The lower bound of 1 keeps thin images alive: 1000 × 2 fitted into 100 × 100 has factor 0.1, and
// the height 0.2 rounds to 0 but becomes 1.
std::uint32_t scaled_side(std::uint32_t side, double factor) {
    const double rounded = std::round(static_cast<double>(side) * factor);  // halves away from zero
    const double clamped = std::clamp(rounded, 0.0, 4294967295.0);
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(clamped), 1);
}

// Source span [first, last) of output index `i` of `out` over `in` source units; neighbouring
// blocks share a boundary row or column when the ratio is not whole.
std::pair<std::uint64_t, std::uint64_t> block(std::uint64_t in, std::uint64_t out, std::uint64_t i) {
    // The start rounds down and the end rounds up, so no source unit is skipped. With in = 5 and
    // out = 2 the spans are [0, 3) and [2, 5), which share index 2.
    const std::uint64_t first = in * i / out;
    std::uint64_t last = (in * (i + 1) + out - 1) / out;
    last = std::min(std::max(last, first + 1), in);
    return {first, last};
}

}  // namespace

ScaledImage downscale_to_fit_box(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                 std::uint32_t box_width, std::uint32_t box_height) {
    const double width_ratio = static_cast<double>(box_width) / std::max<std::uint32_t>(width, 1);
    const double height_ratio = static_cast<double>(box_height) / std::max<std::uint32_t>(height, 1);
    // The smaller ratio wins so that both sides fit: 400 × 200 in a 100 × 100 box has ratios 0.25
    // and 0.5 and becomes 100 × 50.
    const double factor = std::min({width_ratio, height_ratio, 1.0});
    ScaledImage out;
    out.width = scaled_side(width, factor);
    out.height = scaled_side(height, factor);
    out.pixels.assign(std::size_t{out.width} * out.height * 4, 0);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const auto [r0, r1] = block(height, out.height, y);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const auto [c0, c1] = block(width, out.width, x);
            std::array<std::uint64_t, 4> sums{};
            for (std::uint64_t r = r0; r < r1; ++r) {
                // The pointer already includes c0, so the column loop counts from 0 to the block's
                // width.
                const std::uint8_t* row = pixels.data() + (r * width + c0) * 4;
                for (std::uint64_t c = 0; c < c1 - c0; ++c) {
                    for (int k = 0; k < 4; ++k) sums[static_cast<std::size_t>(k)] += row[c * 4 + static_cast<std::uint64_t>(k)];
                }
            }
            // A source without rows or columns has empty blocks: divide by 1 and give 0.
            const std::uint64_t count = std::max<std::uint64_t>((r1 - r0) * (c1 - c0), 1);
            std::uint8_t* target = out.pixels.data() + (std::size_t{y} * out.width + x) * 4;
            // An average of bytes cannot exceed 255, so the cast loses nothing but the fraction: a
            // sum of 1019 over 4 pixels gives 254.
            for (int k = 0; k < 4; ++k) target[k] = static_cast<std::uint8_t>(sums[static_cast<std::size_t>(k)] / count);
        }
    }
    return out;
}

namespace {

// The source index of destination index `i` of `out` over `in`: floor(in × (2i + 1) / (2 out)),
// in 128 bits so that no product wraps.
__extension__ using Wide = unsigned __int128;

// Takes the source pixel under the centre of the destination pixel: in = 5 and out = 2 give
// indices 1 and 3. Both sizes must be non-zero, since in - 1 would wrap and out is a divisor.
std::uint32_t nearest_source(std::uint32_t in, std::uint32_t out, std::uint32_t i) {
    const Wide numerator = static_cast<Wide>(in) * (2 * std::uint64_t{i} + 1);
    const auto index = static_cast<std::uint64_t>(numerator / (2 * std::uint64_t{out}));
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(in - 1, index));
}

// Two source indices on one axis; `fraction` is the weight of `second`, and `first` gets the rest.
struct Tap {
    std::uint32_t first;
    std::uint32_t second;
    double fraction;
};

// Maps pixel centre to pixel centre, hence the two halves. With in = 2 and out = 4, index 1 lands
// on 0.25 and blends pixels 0 and 1 with fraction 0.25; index 3 lands on 1.25, is clamped to 1 and
// uses pixel 1 twice, so the edge is repeated and never read past.
Tap bilinear_tap(std::uint32_t in, std::uint32_t out, std::uint32_t i) {
    const double v = std::clamp(static_cast<double>(in) * (i + 0.5) / out - 0.5, 0.0,
                                static_cast<double>(in - 1));
    const auto first = static_cast<std::uint32_t>(std::floor(v));
    return {first, std::min(first + 1, in - 1), v - first};
}

std::uint8_t rounded_byte(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
}

// Blends the four source pixels around each destination pixel, working out the vertical tap once
// for the row and the horizontal one for each pixel.
void smooth_row(const ResizeJob& job, std::uint32_t row, std::span<std::uint8_t> out) {
    const BgraImage& src = *job.source;
    const Tap ty = bilinear_tap(src.height, job.height, row);
    const std::uint8_t* top = src.pixels.data() + ty.first * job.source_stride;
    const std::uint8_t* bottom = src.pixels.data() + ty.second * job.source_stride;
    for (std::uint32_t x = 0; x < job.width; ++x) {
        const Tap tx = bilinear_tap(src.width, job.width, x);
        const std::uint8_t* p[4] = {top + tx.first * 4, top + tx.second * 4, bottom + tx.first * 4,
                                    bottom + tx.second * 4};
        const double w[4] = {(1 - ty.fraction) * (1 - tx.fraction), (1 - ty.fraction) * tx.fraction,
                             ty.fraction * (1 - tx.fraction), ty.fraction * tx.fraction};
        double k[4];
        double sum = 0;
        for (int i = 0; i < 4; ++i) {
            // The alpha joins the weight, and the colours are later divided by the sum of these
            // weights. An opaque pixel of value 200 and a fully transparent one of value 0, at
            // half weight each, give 200 × 127.5 / 127.5 = 200 with alpha 128; a plain average
            // would darken the colour to 100.
            k[i] = w[i] * p[i][3];
            sum += k[i];
        }
        std::uint8_t* d = out.data() + std::size_t{x} * 4;
        const std::uint8_t alpha = rounded_byte(sum);
        // Leaving here also keeps a sum of 0 from becoming the divisor below.
        if (alpha == 0) {
            std::fill_n(d, 4, std::uint8_t{0});
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            d[c] = rounded_byte((p[0][c] * k[0] + p[1][c] * k[1] + p[2][c] * k[2] + p[3][c] * k[3]) / sum);
        }
        d[3] = alpha;
    }
}

}  // namespace

core::Result<void> resize_bgra_rows(const ResizeJob& job, std::uint32_t row,
                                    std::span<std::uint8_t> destination,
                                    const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    // The branches below write a whole row without further bounds checks, so the length has to
    // match exactly.
    if (row >= job.height || destination.size() != job.destination_row) {
        return std::unexpected(core::Error(core::ErrorKind::internal, 
            {"缩放行号或目标行长度无效", "Invalid resize row index or destination length"}));
    }
    const BgraImage& src = *job.source;
    // Equal sizes copy the row byte for byte even when smooth is set, so the colour bytes of
    // transparent pixels survive here, while smooth_row would zero them.
    if (src.width == job.width && src.height == job.height) {
        std::copy_n(src.pixels.data() + row * job.source_stride, job.destination_row, destination.data());
    } else if (!job.smooth) {
        const std::uint8_t* source_row =
            src.pixels.data() + nearest_source(src.height, job.height, row) * job.source_stride;
        for (std::uint32_t x = 0; x < job.width; ++x) {
            std::copy_n(source_row + std::size_t{nearest_source(src.width, job.width, x)} * 4, 4,
                        destination.data() + std::size_t{x} * 4);
        }
    } else {
        smooth_row(job, row, destination);
    }
    // A cancel during the row is reported although the destination has already been written.
    return cancel.check();
}

core::Result<BgraImage> resize_bgra_image(const BgraImage& source, std::uint32_t width,
                                          std::uint32_t height, bool smooth,
                                          const ImageLimits& limits, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(cancel.check());
    BRIVANTA_TRY_VOID(check_bgra_buffer(source, limits));
    BRIVANTA_TRY(const std::uint64_t length, compute_bgra_length(width, height, limits));
    // The initialisers follow the field order of ResizeJob. The job only points to the source,
    // which must outlive it.
    const ResizeJob job{&source, std::uint64_t{source.width} * 4, std::uint64_t{width} * 4, length,
                        width, height, smooth};
    BRIVANTA_TRY_VOID(cancel.check());
    BgraImage resized;
    BRIVANTA_TRY(resized.pixels, try_allocate_pixel_buffer(length));
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::span<std::uint8_t> row(resized.pixels.data() + y * job.destination_row,
                                          static_cast<std::size_t>(job.destination_row));
        BRIVANTA_TRY_VOID(resize_bgra_rows(job, y, row, cancel));
    }
    BRIVANTA_TRY_VOID(cancel.check());
    resized.width = width;
    resized.height = height;
    return resized;
}

}  // namespace brivanta::image
