/*
 * Compares the Lanczos resize with a slow reference that evaluates the filter's definition in
 * double precision. A deterministic pattern supplies the source, `direct` computes each expected
 * pixel from `kernel` weights, and the tests allow small differences for rounding. A second test
 * uses a half-transparent image to check that colour is weighted by alpha.
 */
#include "image/lanczos_resize.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace brivanta::image {
namespace {

// Alpha runs from 40 to 255, so no source pixel is fully transparent. Pixel (1, 1) is 48, 78, 4
// with alpha 82.
BgraImage pattern(std::uint32_t width, std::uint32_t height) {
    BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = image.pixels.data() + (std::size_t{y} * width + x) * 4;
            p[0] = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
            p[1] = static_cast<std::uint8_t>((x * 5 + y * 73) % 256);
            p[2] = static_cast<std::uint8_t>((x * x + 3 * y) % 256);
            p[3] = static_cast<std::uint8_t>(40 + (x * 13 + y * 29) % 216);
        }
    return image;
}

double kernel(double x) {
    // The formula below is 0/0 at the centre, where its limit is 1.
    if (std::abs(x) < 1e-12) return 1;
    if (std::abs(x) >= 3) return 0;
    // Negative between 1 and 2: at 1.5 it is about -0.135. A weighted sum can therefore leave the
    // range 0 to 255.
    return 3 * std::sin(std::numbers::pi * x) * std::sin(std::numbers::pi * x / 3) / (std::numbers::pi * std::numbers::pi * x * x);
}

// The output pixel by the two-dimensional sum over every source pixel, with the weights of each
// axis normalised over the pixels that reach it: the definition, without the two passes.
std::vector<double> direct(const BgraImage& source, std::uint32_t width, std::uint32_t height, std::uint32_t ox, std::uint32_t oy) {
    const auto weights = [](std::uint32_t from, std::uint32_t to, std::uint32_t at) {
        // Shrinking widens the filter by the scale so that it covers the skipped pixels; enlarging
        // keeps its radius at 3 source pixels. From 23 to 7, output 0 is centred at about 1.64 and
        // reaches about 9.86 pixels to each side.
        const double scale = double(from) / to, stretch = std::max(scale, 1.0), centre = (at + 0.5) * scale;
        std::vector<double> w(from);
        double sum = 0;
        for (std::uint32_t s = 0; s < from; ++s) sum += w[s] = kernel((s + 0.5 - centre) / stretch);
        // Near a border part of the filter falls outside the image, and dividing by the remaining
        // sum keeps the brightness unchanged there.
        for (double& v : w) v /= sum;
        return w;
    };
    const auto wx = weights(source.width, width, ox);
    const auto wy = weights(source.height, height, oy);
    double sums[4] = {0, 0, 0, 0};
    for (std::uint32_t y = 0; y < source.height; ++y)
        for (std::uint32_t x = 0; x < source.width; ++x) {
            const auto* p = source.pixels.data() + (std::size_t{y} * source.width + x) * 4;
            const double w = wx[x] * wy[y];
            // Colour is summed multiplied by alpha and divided by the alpha sum at the end. The
            // result is not clamped; the caller does that.
            for (int c = 0; c < 3; ++c) sums[c] += w * p[3] * p[c];
            sums[3] += w * p[3];
        }
    return {sums[0] / sums[3], sums[1] / sums[3], sums[2] / sums[3], sums[3]};
}

TEST(LanczosResize, ShrinkingAndEnlargingFollowTheFilter) {
    const auto source = pattern(23, 9);
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{7, 5}, {31, 4}, {23, 9}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const auto out = resize_lanczos3(source, width, height);
        ASSERT_EQ(out.width, width);
        ASSERT_EQ(out.height, height);
        ASSERT_EQ(out.pixels.size(), std::size_t{width} * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                const auto want = direct(source, width, height, x, y);
                const auto* got = out.pixels.data() + (std::size_t{y} * width + x) * 4;
                const double alpha = std::clamp(want[3], 0.0, 255.0);
                EXPECT_NEAR(got[3], alpha, 1.0) << x << "," << y;
                // At low alpha the colour is a quotient of small numbers, and rounding alone could
                // exceed the tolerance. Alpha itself has already been checked.
                if (alpha < 8) continue;
                for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], std::clamp(want[c], 0.0, 255.0), 1.5) << x << "," << y << " c" << c;
            }
    }
    // At the same size every tap but the centre's falls on a zero of the filter.
    EXPECT_EQ(resize_lanczos3(source, 23, 9).pixels, source.pixels);
}

TEST(LanczosResize, TransparentPixelsLendNoColour) {
    BgraImage source;
    source.width = 8;
    source.height = 2;
    for (std::uint32_t i = 0; i < 16; ++i) {
        const bool opaque = i % 8 >= 4;
        // Transparent red on the left, opaque blue on the right.
        const std::uint8_t blue = opaque ? 200 : 0, red = opaque ? 0 : 255, alpha = opaque ? 255 : 0;
        source.pixels.insert(source.pixels.end(), {blue, 0, red, alpha});
    }
    const auto out = resize_lanczos3(source, 3, 1);
    for (std::uint32_t x = 0; x < 3; ++x) {
        const auto* p = out.pixels.data() + x * 4;
        // A fully transparent output pixel shows no colour, so its bytes are left unchecked.
        if (p[3] == 0) continue;
        EXPECT_EQ(p[2], 0) << x;
    }
    // The rightmost pixel must be mostly opaque; without this the loop could pass by skipping all
    // three pixels.
    EXPECT_GT(out.pixels[2 * 4 + 3], 200);
}

}  // namespace
}  // namespace brivanta::image
