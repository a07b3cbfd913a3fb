#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin_window/chrome/pin_presentation.hpp"
#include "ui/render_image.hpp"

// What a framed pin puts on screen, in device pixels of its window: any rectangle of its content
// cut by the rounded corners (the window's tiles, colour sampling), the tiles of the part of it
// on the desktop, and the shadow band around it. Straight alpha throughout.
namespace brivanta::pin_window {

// The shown picture as a sampling source: one plane at (0, 0), borrowed from `frame`.
pin::PlaneSource frame_plane_source(const image::BgraImage& frame);

// The device rectangle `rect` of the presented content: the source through the geometry's
// projection (bilinear; a plain copy where the scale is 1 and the rectangle lies on whole source
// pixels), each pixel's alpha multiplied by the rounded content's coverage, a pixel that reaches
// alpha 0 cleared. "贴图外观内容超出底图" when the content leaves the source, "贴图目标内容区域为空、溢出或
// 超过 4096 物理像素" for a rectangle of no or more than 4096 pixels a side. No shadow or border.
core::Result<image::BgraImage> render_presented_region(const AppearanceGeometry& geometry,
                                                       const pin::PlaneSource& source, const DesktopRect& rect);

// One window image with the device rectangle it covers.
struct PreviewTile {
    DesktopRect rect;
    ui::RenderImage image;
};

// The visible source rectangle's device tiles (`plan_preview_target_tiles`), each rendered by
// `render_presented_region`; the first failure stops the list.
core::Result<std::vector<PreviewTile>> render_preview_tile_images(const AppearanceGeometry& geometry,
                                                                  const pin::PlaneSource& source,
                                                                  const PixelRect& visible);

// The shadow around the content inside `clip` (device pixels, the part of the window on the
// desktop): the band between the framed rectangle and the content less its corners, cut into
// tiles of at most 4096 × 4096. Nothing without a visible shadow.
std::vector<PreviewTile> render_appearance_shadow(const AppearanceGeometry& geometry, const DesktopRect& clip);

// A straight B, G, R, A pixel as 0xRRGGBB with each channel weighed by alpha (rounded): the
// colour it shows over black.
std::uint32_t colour_over_black(const std::uint8_t* bgra);

// The colour the presented content shows under a window pixel, with the magnifier's neighbourhood:
// the device pixels from 7 left to 7 right and 4 above to 4 below, cut at the content's device
// rectangle. None off the content or where the corners cut it away (alpha 0).
struct PresentedSample {
    image::BgraImage patch;
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    // 0xRRGGBB, each channel times alpha: the colour over black.
    std::uint32_t rgb = 0;
};
core::Result<std::optional<PresentedSample>> sample_presented_colour(const AppearanceGeometry& geometry,
                                                                     const pin::PlaneSource& source, double x,
                                                                     double y);

}  // namespace brivanta::pin_window
