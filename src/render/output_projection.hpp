#pragma once

#include <optional>

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "render/raster.hpp"

namespace brivanta::render {

using core::RectF;

// Maps canvas pixels to output pixels: canvas (sx, sy) lands at
// ((sx − source.x) × scale_x − offset_x, (sy − source.y) × scale_y − offset_y); output pixel
// (i, j) samples the canvas at its centre.
struct OutputProjection {
    PixelRect source;
    float offset_x = 0.0f;
    float offset_y = 0.0f;
    std::uint32_t output_width = 0;
    std::uint32_t output_height = 0;
    float scale_x = 1.0f;
    float scale_y = 1.0f;

    // The projection that shows `rect` unchanged.
    static OutputProjection identity(const PixelRect& rect) {
        return {rect, 0.0f, 0.0f, rect.width, rect.height, 1.0f, 1.0f};
    }
    friend bool operator==(const OutputProjection&, const OutputProjection&) = default;
};

// The source image as the projection sees it (nearest pixel); refused when the output is too
// large to address or its buffer cannot be reserved.
core::Result<BgraImage> new_output_projection(const OutputProjection& projection,
                                              const TileSet& source);

// The output pixels a canvas rectangle touches, widened by `margin` output pixels.
std::optional<PixelRect> project_rect_to_output(const OutputProjection& projection,
                                                const RectF& rect, float margin);

// Whether a Text, Watermark or Serial object can be re-drawn through the projection: its tool,
// style values and coordinates are usable and its outline fits the text renderer's buffers.
// An object of zero width or height passes (it draws nothing).
core::Result<void> validate_target_text(const annotation::AnnotationObject& object,
                                        const OutputProjection& projection);

}  // namespace brivanta::render
