#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "long_clip/clip_projection.hpp"

// The preview of a clipped long image, which may be tens of thousands of pixels long: only the
// fixed 1024-px cells of the source that visible pieces touch, sampled coarsely enough to stay
// within a texture budget.
namespace brivanta::long_clip {

inline constexpr std::uint32_t kClipPreviewCell = 1024;
inline constexpr std::uint64_t kClipPreviewTexels = 8'000'000;

// The part of `range` (canvas pixels) the client area (device pixels) shows, widened by 2 px on
// every side and clamped to the range; none when it is not visible.
core::Result<std::optional<image::PixelRect>> visible_image_range(const image::PixelRect& range, const ClipViewTransform& view,
                                                                  const image::PixelRect& client);

struct ClipPreviewPlan {
    std::vector<image::PixelRect> tiles;  // source cells, rows first
    std::uint16_t step = 1;               // a power of two, 1 … 1024
    friend bool operator==(const ClipPreviewPlan&, const ClipPreviewPlan&) = default;
};

core::Result<ClipPreviewPlan> plan_clip_preview_tiles(const LongClipProjection& projection, const ClipViewTransform& view,
                                                      const image::PixelRect& client);

// One cell sampled at `step`: each grid pixel the mean of its step × step block, composed over a
// checkerboard of 16-px squares laid in source coordinates. The image's width and height are the
// grid's columns and rows.
struct ClipPreviewTile {
    std::uint32_t x = 0, y = 0;
    std::uint32_t covered_width = 0, covered_height = 0;  // step × columns, step × rows
    image::BgraImage image;
};

core::Result<ClipPreviewTile> render_clip_preview_tile(const image::BgraImage& tile, const image::PixelRect& rect,
                                                       std::uint16_t step);

}  // namespace brivanta::long_clip
