#pragma once

#include <cstdint>
#include <string>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"

// The colour magnifier beside the pointer while a pin picks colours: its content record, where
// its window goes on the monitor, and the enlarged grid it draws.
namespace brivanta::pin_window {

using core::DesktopRect;

inline constexpr std::uint32_t kMagnifierMaxColumns = 15;
inline constexpr std::uint32_t kMagnifierMaxRows = 9;
inline constexpr std::uint32_t kMagnifierCell = 12;
inline constexpr float kMagnifierGridHeight = 112;
inline constexpr float kMagnifierHeight = 244;

struct MagnifierContent {
    image::BgraImage patch;  // columns × rows
    std::uint32_t pointer_column = 0;
    std::uint32_t pointer_row = 0;
    std::string color_text;
    std::string coordinate_text;
    core::Point<std::int32_t> pointer;
};

// "取色放大镜数据不完整" unless the patch is 1..15 × 1..9 with its bytes, the pointer cell inside
// it and both texts at most 128 bytes.
core::Result<void> check_magnifier_content(const MagnifierContent& content);

// The window's logical width: 184 at least, wider for long texts (7 px a character).
float magnifier_logical_width(const MagnifierContent& content);

// Right of and below the pointer by 20 logical px, flipped to the left or above at the work
// area's edges and kept inside it; as large as the work area at most.
DesktopRect place_color_magnifier(const MagnifierContent& content, const DesktopRect& work, double scale);

// The grid as drawn in a canvas `width` logical px wide and 112 high (one image pixel per
// logical pixel): checkerboard cells under the patch colours, grid lines, frame and the pointer
// cell's black and white marks.
image::BgraImage paint_magnifier_grid(const MagnifierContent& content, std::uint32_t width);

}  // namespace brivanta::pin_window
