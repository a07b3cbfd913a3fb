#pragma once

#include <vector>

#include "ui/element.hpp"

// Which parts of a window a new frame changes. The tree the window last painted and the new one
// are compared element by element in paint order: an element that shows otherwise (its kind,
// bounds, style, content, the background its hover gives it or the clip it is seen through),
// appears or goes changes the pixels it covers in either frame; a canvas tells what it covers and
// what changed itself (`Element::paint_key`). Outside the rectangles found, the new frame paints
// the very pixels the last one did, so the window repaints and presents only inside them.
namespace brivanta::ui {

// One frame as the window paints it: the laid-out tree, the tooltip laid over it (placed), and
// the pointer its hover backgrounds follow.
struct PaintedFrame {
    const Element* root = nullptr;
    const Element* tooltip = nullptr;
    Point pointer{};
    bool pointer_inside = false;
};

// The rectangles of `window` (logical pixels, the window's own area) where `after` may paint
// other pixels than `before`; they may overlap.
std::vector<Bounds> frame_damage(const PaintedFrame& before, const PaintedFrame& after, const Bounds& window);

} // namespace brivanta::ui
