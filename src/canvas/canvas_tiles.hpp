#pragma once

#include <vector>

#include "canvas/capture_canvas.hpp"
#include "canvas/source/canvas_source.hpp"

namespace brivanta::canvas {

// What the canvas shows of a source: its preview images at their places, whether they are one
// per screen (never culled), and the colour of a solid source.
struct SourceDisplay {
    std::vector<FrozenTile> tiles;
    bool desktop = false;
    std::optional<std::uint32_t> solid_colour;
};

// `previews` are the source's preview images in part order, as the source was made with them.
SourceDisplay canvas_source_display(const CanvasSource& source, const std::vector<RenderImage>& previews);

}  // namespace brivanta::canvas
