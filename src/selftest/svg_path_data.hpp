#pragma once

#include <string>

#include "vector/vector_path.hpp"

namespace brivanta::selftest {

// Appends the "d" text of an SVG path for `path`'s segments (fill polygons are not part of it):
// "M x y " where a segment does not start exactly where the previous one ended (and for the
// first), then "L x y " for a line or "C x1 y1 x2 y2 x y " for a cubic; every number with three
// decimals and followed by one space.
void write_svg_path_data(const vector::VectorPath& path, std::string& out);

// The same as a new text; empty for an empty path.
std::string svg_path_data(const vector::VectorPath& path);

} // namespace brivanta::selftest
