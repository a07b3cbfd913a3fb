#pragma once
// One global palette per GIF: colours are quantised to 15-bit keys in a histogram, the non-empty
// keys are split by a weighted median cut, the box averages are refined by nearest-colour
// reassignment, and a 32,768-entry lookup table maps every key straight to a palette index, so
// mapping a pixel afterwards is one table read.
#include "gif_codec/palette_search.hpp"

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace gif_codec {

inline constexpr std::size_t kColorKeys = 32768;

// The codec's own failures are message texts; its callers wrap them into their error values.
inline constexpr const char* kCancelledText = "已取消 GIF 转换";

// Receives a fraction from 0 to 1; false cancels.
using GifProgress = std::function<bool(float)>;

constexpr std::uint16_t color_key(Rgb c) {
    return static_cast<std::uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
}

struct HistogramBin {
    std::uint64_t count = 0;
    std::uint64_t sum_r = 0;
    std::uint64_t sum_g = 0;
    std::uint64_t sum_b = 0;
};

struct ColorHistogram {
    std::vector<HistogramBin> bins = std::vector<HistogramBin>(kColorKeys);

    // Adds `weight` samples of one colour.
    void add(Rgb c, std::uint64_t weight = 1) {
        HistogramBin& bin = bins[color_key(c)];
        bin.count += weight;
        bin.sum_r += weight * c.r;
        bin.sum_g += weight * c.g;
        bin.sum_b += weight * c.b;
    }
};

Rgb bin_average_color(const HistogramBin& bin);

struct GifPalette {
    std::array<std::uint8_t, 768> color_table{};  // R, G, B; entries past the colour count are black
    std::array<std::uint8_t, kColorKeys> lookup{};
    std::size_t color_count = 0;
};

// Consumes the histogram; `colors` must lie in 1..256.
std::expected<GifPalette, std::string> build_gif_palette(ColorHistogram&& histogram, std::uint64_t colors,
                                                         const GifProgress& progress);
std::expected<GifPalette, std::string> build_full_gif_palette(ColorHistogram&& histogram,
                                                              const GifProgress& progress);

inline std::uint8_t palette_index_of(const GifPalette& palette, Rgb c) { return palette.lookup[color_key(c)]; }

// Keys below 32,768, one per pixel → palette indices of the same length.
std::vector<std::uint8_t> map_keys_to_indices(const GifPalette& palette, std::span<const std::uint16_t> keys);

}  // namespace gif_codec
