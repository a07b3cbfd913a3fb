#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "annotation/lasso_mask.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/finish_frame.hpp"
#include "render/output_projection.hpp"
#include "render/scene.hpp"

// The image that leaves a pin (copy, save, quick save, drag-out): the pin's picture with all its
// annotations, hidden ones too, cut to its crop or lasso, in its finish frame when it has one, at
// the pin's zoom when that enlarges it (a zoom below 1 exports at 1), with the pin's opacity.
// Enlarged, the picture is sampled by nearest pixel and the annotations are drawn again at the
// export size, so their edges stay sharp.
namespace brivanta::pin_window {

// The pin's drawing as the export draws it again.
struct PinExportDrawing {
    // The drawing's canvas (for a capture pin the whole capture) and the part of it the pin shows.
    render::SceneSource source;
    image::PixelRect visible;
    render::SharedScene scene;
    // The lasso being drawn, else the drawing's committed crop or lasso.
    std::optional<annotation::LassoMask> mask;
};

struct PinExportInput {
    // The picture without the drawing.
    std::shared_ptr<const image::BgraImage> frame;
    float zoom = 1.0f;
    std::uint8_t opacity = 255;
    // A reprocessing job will replace the frame.
    bool image_processing = false;
    std::optional<render::SelectionFinishStyle> finish;
    std::optional<PinExportDrawing> drawing;
};

struct PinExportRequest {
    render::SceneSource source;
    render::SharedScene scene;
    std::optional<annotation::LassoMask> mask;
    // The picture itself, when the export at 1:1 is exactly that picture (there is no drawing).
    std::shared_ptr<const image::BgraImage> picture;
    // The export region of the canvas (its `source`) at the export's zoom.
    render::OutputProjection projection;
    // The framed output at the export's zoom, when the pin has a finish frame.
    std::optional<render::PinFinishLayout> appearance;
    std::uint8_t opacity = 255;
};

// "贴图图像正在处理，请稍后再试" while the image is reprocessed, "导出底图没有像素" without pixels,
// "套索与选区没有交集" when the mask lies outside the shown part, and the zoomed projection's own
// refusals (an export beyond 65535 px a side or 32 MP), of the framed output when the pin has a
// finish frame. The region is the shown part, cut to the mask's pixel bounds.
core::Result<PinExportRequest> build_pin_export_request(const PinExportInput& input);

// Off the UI thread. At 1:1 the region composed with the drawing painted in and cut by the
// mask, exactly what the pin shows; enlarged, the nearest canvas pixel to each output pixel, the
// drawing re-rendered through the projection and the mask projected. A framed export at scale 1
// is exactly the selection finish of that 1:1 content, as a capture's output of the same area
// is; enlarged, the content is made the same way (nearest pixel held inside the region at its
// edges) under the frame painted at that scale. The opacity comes last.
core::Result<std::shared_ptr<const image::BgraImage>> render_pin_export_image(const PinExportRequest& request);

} // namespace brivanta::pin_window
