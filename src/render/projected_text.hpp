#pragma once

#include <cstdint>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/output_projection.hpp"

namespace brivanta::render {

// One pass of the projected text renderer draws a tile of at most `tile_width` columns and
// `kTextBandRows` rows on a `width` × `height` surface that reaches `pad` pixels past the tile
// on every side, so glyph and outline parts of neighbouring tiles join without seams.
struct TextWorkArea {
    std::uint32_t tile_width = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
inline constexpr std::uint32_t kTextBandRows = 512;

// The pad of a work area: how far glyph edges and the outline reach in target pixels.
std::uint32_t text_work_area_pad(float max_scale, float outline_width);

// Picks the widest tile whose work area over a `region_width` × `region_height` pixel region
// keeps the surface, masks and distance buffers within 64 MiB: 2048 columns, else 512.
core::Result<TextWorkArea> plan_text_work_area(std::uint32_t region_width, std::uint32_t region_height, std::uint32_t pad);

// Draws a Text, Watermark or Serial object straight into `target` through `projection`: glyphs
// are shaped again at the target's own resolution and rotation, and outline and box distances
// are measured in document units so the look does not change with the zoom. Composites; never
// clears the target.
core::Result<void> render_projected_text(const annotation::AnnotationObject& object, image::BgraImage& target,
                                         const OutputProjection& projection);

}  // namespace brivanta::render
