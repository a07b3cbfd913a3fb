#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "render/raster.hpp"
#include "vector/vector_path.hpp"

namespace brivanta::render {

using core::PointF;
using vector::LineSegment;

// One byte a pixel of `rect` (0 outside … 255 inside), row by row; masks combine by maximum.
struct CoverageMask {
    PixelRect rect;
    std::vector<std::uint8_t> bytes;

    static CoverageMask zeroed(const PixelRect& rect) {
        return {rect, std::vector<std::uint8_t>(static_cast<std::size_t>(rect.area()), 0)};
    }
    void combine_max(const CoverageMask& other);
};

// Strokes the segments with a one-pixel ramp (coverage = h + 0.5 − distance); with `dashed` the
// dash phase (dashes 3w + 2, gaps 2w + 2) runs on across segments.
CoverageMask rasterize_segments_coverage(std::span<const LineSegment> segments, float width, bool dashed,
                                         const PixelRect& rect);

// Adds the anti-aliased, even-odd coverage of closed polygons into the mask.
void fill_polygon_coverage(CoverageMask& mask, std::span<const std::vector<PointF>> polygons);

}  // namespace brivanta::render
