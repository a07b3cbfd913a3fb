/*
 * Covers the canvas outside the area with boxes that do not overlap while the area lies inside it.
 */
#include "canvas/dimming.hpp"

#include <algorithm>

namespace brivanta::canvas {

std::vector<ui::Bounds> dimming_boxes(ui::Size canvas, const std::optional<ui::Bounds>& area) {
    const float w = std::max(canvas.width, 0.0f), h = std::max(canvas.height, 0.0f);
    if (!area) return {ui::Bounds{{0, 0}, {w, h}}};
    const auto box = [](float x, float y, float width, float height) {
        return ui::Bounds{{x, y}, {std::max(width, 0.0f), std::max(height, 0.0f)}};
    };
    const float x = area->left(), y = area->top(), aw = area->size.width, ah = area->size.height;
    // On a 100 by 80 canvas, an area at (10, 20) sized 30 by 40 gets a right box at (40, 20) sized
    // 60 by 40.
    return {box(0, 0, w, y), box(0, y, x, ah), box(x + aw, y, w - x - aw, ah), box(0, y + ah, w, h - y - ah)};
}

}  // namespace brivanta::canvas
