#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "canvas/canvas_units.hpp"
#include "core/geometry.hpp"
#include "ui/element.hpp"

// Small element builders the capture window's frame is assembled from. None keeps state.
namespace brivanta::canvas {

// Estimated lines a hint needs at `width`: 6 px for a character below U+0080, 11 for any other,
// at least one line.
float count_wrapped_lines(std::string_view utf8_text, float width);

// An absolute box with a 1 px border round an image-pixel rectangle; at least 1 × 1, no fill.
ui::Element rect_outline_box(const core::RectF& image_rect, float ratio, ui::Rgba colour);

// An absolute 6 × 6 box centred on (x, y), filled; callers round it for a round dot.
ui::Element node_dot_box(float x, float y, ui::Rgba colour);

// The chip beside a radius handle.
struct RadiusHint {
    float x = 0, y = 0;                    // handle centre, logical pixels
    float direction_x = 1, direction_y = 1;  // ±1, pointing away from the shape
    float radius = 0;
    float maximum = 0;
    bool dragging = false;
    std::optional<std::string> zero_text{};  // shown when the radius rounds to 0 and no drag runs
};
ui::Element radius_value_hint(const RadiusHint& hint, const CanvasPalette& palette);
// The row the chip sits in (240 × 22), for placement checks.
ui::Bounds radius_hint_row(const RadiusHint& hint);

// A full-size canvas drawing a radius handle: a diamond in `colour`, in state 0 normal,
// 1 hovered, 2 active.
ui::Element handle_state_canvas(std::uint32_t state, ui::Rgba colour);

// The last rectangle that holds the point (edges included); none for a non-finite point.
std::optional<std::size_t> region_at_point(std::span<const core::RectF> regions, float x, float y);

// A full-size element (0, 0, 100 % × 100 %), absolute in its parent, that the pointer passes
// through to what lies under it (its own children still take it).
ui::Element full_size_layer();

}  // namespace brivanta::canvas
