#include "image/resize.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace brivanta::image {

namespace {

std::uint32_t scaled_side(std::uint32_t side, double factor) {
    const double rounded = std::round(static_cast<double>(side) * factor);  // halves away from zero
    const double clamped = std::clamp(rounded, 0.0, 4294967295.0);
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(clamped), 1);
}

// Source span [first, last) of output index `i` of `out` over `in` source units; neighbouring
// blocks share a boundary row or column when the ratio is not whole.
std::pair<std::uint64_t, std::uint64_t> block(std::uint64_t in, std::uint64_t out, std::uint64_t i) {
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
                const std::uint8_t* row = pixels.data() + (r * width + c0) * 4;
                for (std::uint64_t c = 0; c < c1 - c0; ++c) {
                    for (int k = 0; k < 4; ++k) sums[static_cast<std::size_t>(k)] += row[c * 4 + static_cast<std::uint64_t>(k)];
                }
            }
            // A source without rows or columns has empty blocks: divide by 1 and give 0.
            const std::uint64_t count = std::max<std::uint64_t>((r1 - r0) * (c1 - c0), 1);
            std::uint8_t* target = out.pixels.data() + (std::size_t{y} * out.width + x) * 4;
            for (int k = 0; k < 4; ++k) target[k] = static_cast<std::uint8_t>(sums[static_cast<std::size_t>(k)] / count);
        }
    }
    return out;
}

}  // namespace brivanta::image
