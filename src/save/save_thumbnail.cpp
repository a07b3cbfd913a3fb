/*
 * Scales an image down for the preview by bilinear interpolation. The target size is fixed first;
 * then each axis gets a table of source positions and weights, and the pixel loop blends four
 * source pixels per channel from the two tables.
 */
#include "save/save_thumbnail.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace brivanta::save {
namespace {

constexpr double kMaxWidth = 960;
constexpr double kMaxHeight = 600;

// The two source indices and the weight of the second for destination index `d`.
struct Tap {
    std::uint32_t first;
    std::uint32_t second;
    double weight;
};

// Maps destination pixel centres back to the source. Going from 4 to 2 pixels, index 0 lands at
// 0.5 * 4 / 2 - 0.5 = 0.5, an even blend of pixels 0 and 1. At equal sizes each weight is 0, which
// copies the pixel. `source` must be at least 1, or `source - 1` wraps.
std::vector<Tap> taps(std::uint32_t source, std::uint32_t destination) {
    std::vector<Tap> out(destination);
    const double last = source - 1.0;
    for (std::uint32_t d = 0; d < destination; ++d) {
        const double s = std::clamp((d + 0.5) * source / destination - 0.5, 0.0, last);
        const auto first = static_cast<std::uint32_t>(std::floor(s));
        out[d] = {first, std::min(first + 1, source - 1), s - first};
    }
    return out;
}

}  // namespace

image::BgraImage make_save_thumbnail(const image::BgraImage& source) {
    image::BgraImage thumbnail;
    if (source.width == 0 || source.height == 0 || !source.has_consistent_size()) return thumbnail;
    // The 1.0 prevents enlarging. 1920 × 1080 gives min(0.5, 0.556, 1) = 0.5, so 960 × 540.
    const double scale = std::min({kMaxWidth / source.width, kMaxHeight / source.height, 1.0});
    // A very narrow image would round to nothing: 1 × 6000 scales by 0.1 to a width of 0, which is
    // raised to 1.
    thumbnail.width = std::max(static_cast<std::uint32_t>(std::round(source.width * scale)), 1u);
    thumbnail.height = std::max(static_cast<std::uint32_t>(std::round(source.height * scale)), 1u);
    thumbnail.pixels.resize(std::uint64_t{thumbnail.width} * thumbnail.height * 4);
    const auto columns = taps(source.width, thumbnail.width);
    const auto rows = taps(source.height, thumbnail.height);
    const auto at = [&](std::uint32_t x, std::uint32_t y, int c) {
        // The index is widened to 64 bits before multiplying, since the byte offset in a large
        // image can exceed 32 bits.
        return static_cast<double>(source.pixels[(std::uint64_t{y} * source.width + x) * 4 + static_cast<unsigned>(c)]);
    };
    std::uint8_t* out = thumbnail.pixels.data();
    for (const auto& row : rows) {
        for (const auto& column : columns) {
            for (int c = 0; c < 4; ++c) {
                const double fx = column.weight;
                const double bottom = at(column.second, row.second, c) * fx + at(column.first, row.second, c) * (1 - fx);
                const double top = at(column.second, row.first, c) * fx + at(column.first, row.first, c) * (1 - fx);
                *out++ = static_cast<std::uint8_t>(std::clamp(std::round(bottom * row.weight + top * (1 - row.weight)), 0.0, 255.0));
            }
        }
    }
    return thumbnail;
}

}  // namespace brivanta::save
