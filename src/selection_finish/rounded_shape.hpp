#pragma once

#include "selection_finish/style.hpp"

// Distance and coverage of a content's rounded rectangle, shared by the frame renderer and the
// preview tiles.
namespace brivanta::selection_finish {

// The signed Euclidean distance of (x, y), relative to the shape's top-left corner, from its
// outline (negative inside); a radius of 0 still gives Euclidean distances outside the corners.
// Plus infinity for a point that is not finite.
double rounded_rect_signed_distance(const RoundedContentShape& shape, double x, double y);

// Whether the point (content units) lies in the closed rounded rectangle: the box, less what lies
// beyond the corner circles.
bool rounded_shape_contains(const RoundedContentShape& shape, double x, double y);

// The covered fraction of the unit pixel centred at (x, y): 1 or 0 when the centre lies more than
// half a diagonal inside or outside, else the share of 8 × 8 samples inside (65 levels).
double rounded_corner_coverage(const RoundedContentShape& shape, double x, double y);

// The covered fraction of the pixel box of `pixel_width` × `pixel_height` centred at (x, y) by the
// band between two offsets of the shape: outside from 0 to `thickness`, inside from −`thickness`
// to 0 (the whole interior once the thickness reaches half the shorter side). Grown shapes keep
// square corners for radius 0, else radius r + offset limited to half their shorter side.
double rounded_band_coverage(const RoundedContentShape& shape, double x, double y, bool inside, double thickness,
                             double pixel_width, double pixel_height);

}  // namespace brivanta::selection_finish
