#include "pin_window/pin_export.hpp"

#include "pin_window/chrome/pin_export_paint.hpp"
#include "render/zoomed_projection.hpp"

namespace brivanta::pin_window {

namespace {

bool is_identity(const render::OutputProjection& projection) {
    return projection == render::OutputProjection::identity(projection.source);
}

} // namespace

core::Result<PinExportRequest> build_pin_export_request(const PinExportInput& input) {
    if (input.image_processing) return core::Error::untranslated(core::ErrorKind::busy, "贴图图像正在处理，请稍后再试");
    const auto& frame = input.frame;
    if (!frame || frame->width == 0 || frame->height == 0 || !frame->has_consistent_size()) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "导出底图没有像素");
    }
    BRIVANTA_TRY(auto projection, render::zoomed_output_projection({0, 0, frame->width, frame->height}, input.zoom));
    return PinExportRequest{frame, projection, input.opacity};
}

core::Result<std::shared_ptr<const image::BgraImage>> render_pin_export_image(const PinExportRequest& request) {
    const auto& frame = *request.frame;
    if (is_identity(request.projection) && request.opacity == 255) return request.frame;
    image::BgraImage out;
    if (is_identity(request.projection)) {
        out = frame;
    } else {
        render::TileSet source;
        source.base = render::Tile{frame.pixels, {0, 0, frame.width, frame.height}};
        BRIVANTA_TRY(out, render::new_output_projection(request.projection, source));
    }
    apply_pin_export_opacity(out, request.opacity);
    return std::make_shared<const image::BgraImage>(std::move(out));
}

} // namespace brivanta::pin_window
