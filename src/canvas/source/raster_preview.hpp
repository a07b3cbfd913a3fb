#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::canvas {

struct PixelRange {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelRange&, const PixelRange&) = default;
};

// A raster in the scaled grid, where scaled pixel (x, y) covers image pixels
// [x / scale, (x + 1) / scale) × [y / scale, (y + 1) / scale); 0 < scale ≤ 1.
struct RasterPlan {
    PixelRange raster;
    double scale = 1.0;
    friend bool operator==(const RasterPlan&, const RasterPlan&) = default;
};

struct PixelOrigin {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
};

// Largest raster a preview may have.
inline constexpr std::uint32_t kMaxRasterSide = 16'384;
inline constexpr std::uint64_t kMaxRasterPixels = 8'000'000;

// The grey of the display checkerboard at image pixel (x, y): 16-pixel cells of 224 and 192.
std::uint8_t checkerboard_grey(std::uint64_t x, std::uint64_t y);

// Lays transparent pixels over the checkerboard; pixel i lies at
// (origin.x + i mod row_length, origin.y + i div row_length). Alpha becomes 255.
std::vector<std::uint8_t> checkerboard_composite(std::span<const std::uint8_t> pixels,
                                                 std::uint32_t row_length, PixelOrigin origin);

// Each colour byte becomes floor(c × a / 255); alpha becomes 255.
std::vector<std::uint8_t> premultiply_over_black(std::span<const std::uint8_t> pixels);

// True as soon as a pixel in rows [y0, y1) and columns [x0, x1) has alpha below 255.
bool rect_has_transparent_pixel(std::span<const std::uint8_t> pixels, std::uint32_t row_length,
                                std::uint32_t y0, std::uint32_t y1, std::uint32_t x0,
                                std::uint32_t x1);

// The raster that shows `range` at `density` output pixels per image pixel (at most 1), shrunk
// until it fits 16,384 pixels a side and 8,000,000 pixels.
core::Result<RasterPlan> plan_raster_preview(const PixelRange& range, double density);

// Area-averages the image into the plan's raster; with `keep_alpha` the average is weighted by
// alpha, without it transparent pixels are laid over the checkerboard first.
core::Result<std::vector<std::uint8_t>> render_raster_preview(std::uint32_t width,
                                                              std::uint32_t height,
                                                              std::span<const std::uint8_t> pixels,
                                                              const RasterPlan& plan,
                                                              bool keep_alpha);

}  // namespace brivanta::canvas
