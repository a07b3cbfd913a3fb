#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "tools/processing_limits.hpp"
#include "tools/tool_output.hpp"

// The collage: images sized by one rule, laid out in a row, a column or a row-major grid with a
// fixed gap, aligned in their slots, and drawn in order over a background with straight-alpha
// source-over. Each item is resampled one row at a time, so no scaled copy of an image exists.
namespace brivanta::tools {

enum class CollageLayout : std::uint32_t { Row = 0, Column = 1, Grid = 2 };
enum class CollageSizing : std::uint32_t { Original = 0, Width = 1, Height = 2 };
enum class CollageAlignment : std::uint8_t { Start = 0, Center = 1, End = 2 };

struct CollageOptions {
    CollageLayout layout = CollageLayout::Row;
    std::uint32_t columns = 2;  // Grid only
    CollageSizing sizing = CollageSizing::Original;
    std::uint32_t target = 0;   // Width and Height only
    std::uint32_t gap = 0;
    std::uint32_t background = 0;  // 0xAARRGGBB, written as-is into every canvas pixel
    CollageAlignment alignment = CollageAlignment::Start;
};

// What the collage window's preview passes.
inline constexpr ProcessingLimits kCollageLimits{32'000'000, 32'000'000, 128, 65'535};

struct CollageItem {
    std::uint64_t source = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct CollageCanvas {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// round(side × target / other), half up, at least 1.
core::Result<std::uint32_t> scale_collage_side(std::uint32_t side, std::uint32_t target, std::uint32_t other);

struct AxisOffsets {
    std::vector<std::uint32_t> offsets;
    std::uint32_t total = 0;
};
core::Result<AxisOffsets> collage_axis_offsets(std::span<const std::uint32_t> lengths, std::uint32_t gap);

// Fills every item's x and y (sizes already set) and gives the canvas.
core::Result<CollageCanvas> layout_collage_grid(std::vector<CollageItem>& items, std::uint32_t columns,
                                                std::uint32_t gap, CollageAlignment alignment,
                                                std::uint64_t column_limit);

// Sizes and places the items of `images` as `compose_collage` draws them.
core::Result<std::pair<std::vector<CollageItem>, CollageCanvas>> lay_out_collage(
    std::span<const image::BgraImage* const> images, const CollageOptions& options, const ProcessingLimits& limits);

// Straight-alpha source-over of one pixel (B, G, R, A).
void blend_bgra_over(std::uint8_t* destination, const std::uint8_t* source);

core::Result<ToolResultImage> compose_collage(std::span<const image::BgraImage* const> images,
                                              const CollageOptions& options, bool smooth,
                                              const ProcessingLimits& limits, std::uint64_t generation,
                                              const core::CancelToken& cancel);

}  // namespace brivanta::tools
