#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "image/pixel_rect.hpp"

// The image viewer's partial previews: a region the user sees in the displayed (oriented) image,
// mapped back into the stored pixel grid it is decoded from.
namespace brivanta::viewer {

using PreviewRegion = image::PixelRect;

// A preview size checked against its source, with the viewer's orientation index.
struct PreviewPlan {
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    std::uint32_t preview_width = 0;
    std::uint32_t preview_height = 0;
    std::uint8_t orientation = 0;
};

// Both sizes non-empty, no preview side above the source's, at most 65,535 per side and
// 32,000,000 preview pixels.
core::Result<PreviewPlan> check_preview_size(std::uint32_t source_width, std::uint32_t source_height,
                                             std::uint32_t preview_width, std::uint32_t preview_height,
                                             std::uint8_t orientation);

// The EXIF orientation value of a viewer orientation index (1 for indices past the table).
std::uint8_t exif_orientation_of_index(std::uint8_t index);

struct OrientedPreviewRegion {
    PreviewRegion stored;
    PreviewRegion displayed;
    PreviewPlan plan;
};

// The displayed `region` of a W × H stored image shown with `orientation_index`, in stored
// pixels; refused when empty, outside the displayed image or smaller than the samples.
core::Result<OrientedPreviewRegion> map_oriented_preview_region(std::uint32_t width, std::uint32_t height,
                                                                const PreviewRegion& region, std::uint32_t sample_width,
                                                                std::uint32_t sample_height,
                                                                std::uint8_t orientation_index);

}  // namespace brivanta::viewer
