#pragma once

#include <cstdint>
#include <string_view>

typedef struct _cairo cairo_t;

namespace brivanta::image {

// Appends SVG path data ("d": M, L, H, V, C, S, Q, T, A, Z in both cases) to cairo's current
// path; quadratic curves become cubic ones and elliptical arcs become arcs of a scaled circle.
// Stops at the first malformed command, as SVG renderers do, keeping what came before. Returns
// the number of segments appended.
std::uint64_t append_svg_path_data(cairo_t* cr, std::string_view data);

// Appends "x,y x,y …" points as a polyline, closed for a polygon.
std::uint64_t append_svg_points(cairo_t* cr, std::string_view points, bool close);

} // namespace brivanta::image
