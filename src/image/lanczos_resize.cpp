/*
 * Resamples an image in two separable passes. filter_taps works out, once per output column and
 * once per output row, which source pixels contribute and how strongly; the horizontal pass then
 * narrows or widens each source row into a float buffer, and the vertical pass blends those rows
 * into the result. Colours stay multiplied by alpha between the passes and are divided by it only
 * at the end.
 */
#include "image/lanczos_resize.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace brivanta::image {
namespace {

constexpr double kLobes = 3.0;

// The limit at zero is returned directly, since the formula would divide zero by zero there.
double lanczos3(double x) {
    if (x == 0.0) return 1.0;
    if (std::abs(x) >= kLobes) return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The taps of one output coordinate: the first source index and the normalised weights.
struct Taps {
    std::uint32_t first = 0;
    std::vector<double> weights;
};

// Widening by stretch applies only when shrinking. Going from 4 to 2 pixels, scale is 2 and
// support 6; output 0 has its centre at 1.0, reaches from -5 to 7 and is cut to sources 0 to 3.
std::vector<Taps> filter_taps(std::uint32_t from, std::uint32_t to) {
    const double scale = static_cast<double>(from) / to;
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    std::vector<Taps> taps(to);
    for (std::uint32_t i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * scale;
        const auto low = static_cast<std::int64_t>(std::floor(centre - support));
        const auto high = static_cast<std::int64_t>(std::ceil(centre + support));
        const std::int64_t first = std::max<std::int64_t>(low, 0);
        const std::int64_t last = std::min<std::int64_t>(high, std::int64_t{from} - 1);
        auto& tap = taps[i];
        tap.first = static_cast<std::uint32_t>(first);
        double sum = 0.0;
        for (std::int64_t s = first; s <= last; ++s) {
            const double w = lanczos3((static_cast<double>(s) + 0.5 - centre) / stretch);
            tap.weights.push_back(w);
            sum += w;
        }
        // Weights that sum to 1 keep a flat area at its value, even where the edge of the picture
        // cut taps off.
        if (sum != 0.0)
            for (double& w : tap.weights) w /= sum;
    }
    return taps;
}

std::uint8_t to_byte(double value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

BgraImage resize_lanczos3(const BgraImage& source, std::uint32_t width, std::uint32_t height) {
    const auto columns = filter_taps(source.width, width);
    const auto rows = filter_taps(source.height, height);
    // Horizontal pass into premultiplied rows of floats (half the memory of doubles on the
    // largest pictures), then the vertical pass.
    std::vector<float> wide(std::size_t{width} * source.height * 4);
    for (std::uint32_t y = 0; y < source.height; ++y) {
        const std::uint8_t* row = source.pixels.data() + std::size_t{y} * source.width * 4;
        float* out = wide.data() + std::size_t{y} * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            const auto& tap = columns[x];
            double sum[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const std::uint8_t* pixel = row + (std::size_t{tap.first} + k) * 4;
                // The fourth sum gathers alpha alone and the others colour times alpha, so wide
                // holds colours up to about 255 × 255.
                const double w = tap.weights[k] * pixel[3];
                for (int c = 0; c < 3; ++c) sum[c] += w * pixel[c];
                sum[3] += w;
            }
            for (int c = 0; c < 4; ++c) out[c] = static_cast<float>(sum[c]);
        }
    }
    BgraImage result;
    result.width = width;
    result.height = height;
    result.extra = source.extra;
    result.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto& tap = rows[y];
        for (std::uint32_t x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const float* pixel = wide.data() + ((std::size_t{tap.first} + k) * width + x) * 4;
                for (int c = 0; c < 4; ++c) sum[c] += tap.weights[k] * pixel[c];
            }
            std::uint8_t* out = result.pixels.data() + (std::size_t{y} * width + x) * 4;
            const std::uint8_t alpha = to_byte(sum[3]);
            out[3] = alpha;
            // The negative lobes can pull alpha to zero or below, where the division that follows
            // has no meaning.
            if (alpha == 0 || sum[3] <= 0.0) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            // An opaque pixel of colour 200 and a transparent one at weight 0.5 each give 25500 /
            // 127.5 = 200, not a darkened 100. Overshoot from the negative lobes is clamped by
            // to_byte.
            for (int c = 0; c < 3; ++c) out[c] = to_byte(sum[c] / sum[3]);
        }
    }
    return result;
}

}  // namespace brivanta::image
