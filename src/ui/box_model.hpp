/*
 * Plain value types for element geometry and colour, with small helpers to build, combine and
 * compare them. A box stores an origin and a size and derives its far edges on each call, so there
 * is no second copy to keep in step. The helpers return new values instead of changing their
 * object, and equality is exact, floats included.
 */
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/geometry.hpp"

namespace brivanta::ui {

// The box model of the element tree: bounds, per-side edges, per-corner radii and colours.
// Logical pixels unless a name says physical: physical = logical × the window's scale factor.

using Point = core::PointF;
using Size = core::SizeF;

struct Bounds {
    Point origin;
    Size size;

    float left() const { return origin.x; }
    float top() const { return origin.y; }
    float right() const { return origin.x + size.width; }
    float bottom() const { return origin.y + size.height; }
    Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
    // Left and top edges are inside, right and bottom are not, so boxes that share an edge never
    // both claim a point.
    bool contains(Point p) const {
        return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom();
    }
    bool is_empty() const { return size.width <= 0 || size.height <= 0; }
    Bounds intersect(const Bounds& other) const {
        const float l = std::max(left(), other.left());
        const float t = std::max(top(), other.top());
        const float r = std::min(right(), other.right());
        const float b = std::min(bottom(), other.bottom());
        // Boxes that do not meet get size zero, not a negative one: spans 0 to 10 and 20 to 25
        // give l = 20, r = 10, width 0.
        return {{l, t}, {std::max(0.0f, r - l), std::max(0.0f, b - t)}};
    }
    Bounds offset(float dx, float dy) const { return {{origin.x + dx, origin.y + dy}, size}; }
    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// Per side: padding, margins, border widths.
struct Edges {
    float top = 0;
    float right = 0;
    float bottom = 0;
    float left = 0;
    static Edges all(float v) { return {v, v, v, v}; }
    // The fields run top, right, bottom, left, so xy(8, 4) gives 4, 8, 4, 8.
    static Edges xy(float x, float y) { return {y, x, y, x}; }
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
    friend bool operator==(const Edges&, const Edges&) = default;
};

// Per corner radii.
struct Corners {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;
    static Corners all(float v) { return {v, v, v, v}; }
    bool is_zero() const {
        return top_left == 0 && top_right == 0 && bottom_right == 0 && bottom_left == 0;
    }
    friend bool operator==(const Corners&, const Corners&) = default;
};

// Straight (not premultiplied) 8-bit colour.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// 0xRRGGBB, opaque.
constexpr Rgba rgb(std::uint32_t hex) {
    return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
            static_cast<std::uint8_t>(hex), 255};
}

// 0xRRGGBBAA.
constexpr Rgba rgba(std::uint32_t hex) {
    // All eight digits count: a six-digit 0xFFFFFF reads as red 0 with green, blue and alpha 255.
    return {static_cast<std::uint8_t>(hex >> 24), static_cast<std::uint8_t>(hex >> 16),
            static_cast<std::uint8_t>(hex >> 8), static_cast<std::uint8_t>(hex)};
}

} // namespace brivanta::ui
