#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "render/raster.hpp"

namespace brivanta::window_helpers {

using raster::BgraImage;
using raster::PixelRect;

// The magnifier's pixels round the pointer: at most 24 × 24, sliding inward at the edges.
struct MagnifierPatch {
    BgraImage image;
    std::uint32_t pixel_x = 0;  // the sampled pixel inside the patch
    std::uint32_t pixel_y = 0;
    std::uint32_t colour = 0;  // 0x00RRGGBB
};

// None unless (x, y) lies in the source, whose canvas starts at (0, 0) and is `width` × `height`.
std::optional<MagnifierPatch> sample_magnifier_patch(const raster::TileSet& source, std::uint32_t width,
                                                     std::uint32_t height, std::int32_t x, std::int32_t y);

// The preferred screen while it holds at least 15 % of the rectangle's width and height, else
// the screen with the largest overlap (first listed on ties), else the preferred one.
std::size_t pick_screen_for_rect(const PixelRect& rect, std::size_t preferred, std::span<const PixelRect> screens);

using Instant = std::chrono::steady_clock::time_point;

// The earliest of `start` and, for each pending instant, that instant + 220 ms when still in the
// future, or the instant itself when already due.
std::optional<Instant> earliest_wake_deadline(std::optional<Instant> start,
                                              std::span<const std::optional<Instant>> pending, Instant now);

}  // namespace brivanta::window_helpers
