#pragma once

#include <optional>
#include <span>

#include "platform/types.hpp"

namespace brivanta::main_window {

inline constexpr float kScreenMapHeight = 220;
inline constexpr float kScreenMapPadding = 16;

// The smallest rectangle holding all of them (sides saturate at the 32-bit limits); none for none.
std::optional<platform::PhysicalRect> union_rect(std::span<const platform::PhysicalRect> rects);

// How desktop points are drawn on the map: (x × scale + offset_x, y × scale + offset_y).
struct MapTransform {
    float scale = 1;
    float offset_x = 0;
    float offset_y = 0;
};
// Fits `bounds` into an area of `width` by `height` with `padding` on every side, centred.
MapTransform fit_rect_into(const platform::PhysicalRect& bounds, float width, float height, float padding);

}  // namespace brivanta::main_window
