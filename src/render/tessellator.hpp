#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/geometry.hpp"

namespace brivanta::tessellator {

using geometry::PointF;

// A triangulation: vertices and index triples into them.
struct Triangulation {
    std::vector<PointF> vertices;
    std::vector<std::uint32_t> indices;
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

// Triangulates the area enclosed by the closed contours under `rule`; self-intersections and
// overlapping contours are resolved (new vertices appear where edges cross). Nothing when the
// tessellator reports an error.
std::optional<Triangulation> fill_tessellate(std::span<const std::vector<PointF>> contours,
                                             FillRule rule);

}  // namespace brivanta::tessellator
