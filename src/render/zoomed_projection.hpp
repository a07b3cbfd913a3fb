#pragma once

#include "core/error.hpp"
#include "render/output_projection.hpp"

namespace brivanta::render {

// The projection of a pin region at a zoom for exports and framed layouts: the region drawn at
// rint(side × zoom) output pixels per side (a zoom below 1 projects at 1), at most 65535 per side
// and 32,000,000 in all, with the scale of each axis. An empty region, or a zoom that is not a
// positive number, is refused.
core::Result<OutputProjection> zoomed_output_projection(const PixelRect& region, float zoom);

}  // namespace brivanta::render
