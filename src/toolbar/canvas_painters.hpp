#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "ui/painter.hpp"

// Small painting routines of canvas elements: a pin's soft drop shadow, a list of primitive
// shapes, the corner wedges of a rounded selection and haloed double strokes of cubic curves.
namespace brivanta::toolbar {

struct SoftShadow {
    double corner_radius = 0;
    std::uint32_t width = 0, height = 0;
    double x = 0, y = 0;  // physical pixels
    double scale_x = 1, scale_y = 1;
    std::uint32_t shadow_colour = 0;  // 0xAARRGGBB
    float shadow_size = 0;            // logical pixels
    float shadow_opacity = 0;
    std::uint32_t border_colour = 0;  // 0xAARRGGBB
    float border_width = 0;
    bool shadow_on = false, border_on = false, border_inside = false;
};

// The number of rings: the shadow's reach in physical pixels, 16 to 192.
int soft_shadow_layer_count(float shadow_size, double scale_x);
// The alpha byte of each ring, outermost first, so the composite follows the fall-off curve.
std::vector<std::uint8_t> soft_shadow_layer_alphas(int layers, double base_alpha);
// How far outside the rectangle the shadow starts.
float soft_shadow_inset(const SoftShadow& record);
void paint_soft_shadow(const SoftShadow& record, float origin_x, float origin_y, float window_scale,
                       ui::Painter& painter);

struct ShapeQuad {
    ui::Bounds bounds;
    ui::Rgba fill;
    float radius = 0;
};
struct ShapeGroup;
struct ShapePolyline {
    std::vector<ui::Point> points;
    ui::Rgba colour;
    float width = 1;
};
using Shape = std::variant<ShapeQuad, ShapeGroup, ShapePolyline>;
struct ShapeGroup {
    ui::Bounds clip;
    std::vector<Shape> shapes;
};
void paint_shape_list(ui::Painter& painter, const std::vector<Shape>& shapes);

struct CornerWedges {
    float origin_x = 0, origin_y = 0;
    float offset_x = 0, offset_y = 0;
    std::uint32_t width = 0, height = 0;  // physical pixels
    float scale = 1;
    float radius = 0;  // physical pixels
};
// The closed wedge outline of each corner of a rectangle, top-left first, in window pixels.
std::array<ui::Path, 4> corner_wedge_paths(const ui::Bounds& rect, float radius);
std::array<ui::Path, 4> corner_wedge_paths(const CornerWedges& record);
void paint_corner_wedges(const CornerWedges& record, ui::Painter& painter);

using CubicSegment = std::array<ui::Point, 4>;
void paint_haloed_curves(ui::Painter& painter, const std::vector<CubicSegment>& curves, std::uint32_t rgb);

// The control-point distance of a quarter circle of radius 1, measured from the corner.
inline constexpr float kCornerArcFactor = 1.0f - 0.5522847f;

}  // namespace brivanta::toolbar
