#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/geometry.hpp"
#include "pin_window/chrome/pin_presentation.hpp"

// The exact pixel functions of a pin's finish frame at any device scale: the rounded content's
// coverage of a device pixel, the shadow's and the border's colour there, and the border ring as
// an anti-aliased fill path for the window painter. The distance and band coverage themselves are
// the selection finish's, so a pin at scale 1 matches a finished capture pixel for pixel.
namespace brivanta::pin_window {

// Coverage 0..1 of the device pixel centred at (px, py) by the rounded content: 1 or 0 beyond
// half a device pixel's diagonal from the outline, else 8 × 8 samples (multiples of 1/64).
double rounded_rect_coverage(const AppearanceGeometry& geometry, double px, double py);

enum class AppearanceEffect : std::uint8_t { shadow, border };

// 0xAARRGGBB of the shadow or the border at the device pixel centre; 0 when nothing is drawn.
std::uint32_t appearance_effect_colour(const AppearanceGeometry& geometry, double px, double py,
                                       AppearanceEffect effect);

// A closed polygon of a rounded rectangle: 4 corners without radius, else n + 1 points per corner
// from the top-right corner clockwise, n from the flatness of 0.01 px.
std::vector<core::PointF> rounded_rect_polygon(double x, double y, double width, double height, double radius_x,
                                               double radius_y);

// The border ring as the window paints it: an outer polygon, the inner one reversed (a hole), and
// the colour 0xRRGGBBAA with the alpha of a ring thinner than a device pixel spread over one.
struct BorderRingPaint {
    std::vector<std::vector<core::PointF>> polygons;
    std::uint32_t rgba = 0;
};
std::optional<BorderRingPaint> appearance_border_paint(const AppearanceGeometry& geometry);

}  // namespace brivanta::pin_window
