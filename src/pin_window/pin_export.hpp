#pragma once

#include <cstdint>
#include <memory>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/output_projection.hpp"

// The image that leaves a pin (copy, save, quick save, drag-out): the pin's picture with all its
// annotations, hidden ones too, at the pin's zoom when that enlarges it (a zoom below 1 exports at
// 1), with the pin's opacity. Annotations are enlarged with the picture they were drawn into.
namespace brivanta::pin_window {

struct PinExportRequest {
    // The picture with every annotation drawn in.
    std::shared_ptr<const image::BgraImage> frame;
    render::OutputProjection projection;
    std::uint8_t opacity = 255;
};

struct PinExportInput {
    std::shared_ptr<const image::BgraImage> frame;
    float zoom = 1.0f;
    std::uint8_t opacity = 255;
    // A reprocessing job will replace the frame.
    bool image_processing = false;
};

// "贴图图像正在处理，请稍后再试" while the image is reprocessed, "导出底图没有像素" without pixels,
// and the zoomed projection's own refusals (an export beyond 65535 px a side or 32 MP).
core::Result<PinExportRequest> build_pin_export_request(const PinExportInput& input);

// Off the UI thread: the frame through the projection (nearest pixel; the frame itself at 1:1),
// then the opacity.
core::Result<std::shared_ptr<const image::BgraImage>> render_pin_export_image(const PinExportRequest& request);

} // namespace brivanta::pin_window
