#include "pin_window/pin_export.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pin_window/chrome/pin_export_paint.hpp"
#include "selection_finish/rendering.hpp"
#include "render/zoomed_projection.hpp"

namespace brivanta::pin_window {

namespace {

bool is_identity(const render::OutputProjection& projection) {
    return projection == render::OutputProjection::identity(projection.source);
}

// Output column (row) i takes the picture pixel nearest to its centre, held inside the picture so
// that the partly covered edge pixels show its edge.
std::vector<std::uint32_t> nearest_taps(std::uint32_t count, float offset, float scale, std::uint32_t side) {
    std::vector<std::uint32_t> taps(count);
    const float last = std::nextafter(static_cast<float>(side), 0.0f);
    for (std::uint32_t i = 0; i < count; ++i) {
        const float at = std::clamp((static_cast<float>(i) + 0.5f + offset) / scale, 0.0f, last);
        taps[i] = std::min(static_cast<std::uint32_t>(at), side - 1);
    }
    return taps;
}

core::Result<image::BgraImage> render_framed(const image::BgraImage& frame, const render::PinFinishLayout& plan) {
    if (plan.scale_x == 1.0f && plan.scale_y == 1.0f) {
        render::SelectionFinishStyle style = plan.style;
        return selection_finish::apply_selection_finish(style, frame);
    }
    image::BgraImage out;
    out.width = plan.output_width;
    out.height = plan.output_height;
    out.pixels.resize(std::size_t{out.width} * out.height * 4);
    const auto columns = nearest_taps(out.width, plan.frame_x, plan.scale_x, frame.width);
    const auto rows = nearest_taps(out.height, plan.frame_y, plan.scale_y, frame.height);
    std::uint8_t* to = out.pixels.data();
    for (std::uint32_t j = 0; j < out.height; ++j) {
        const std::uint8_t* row = &frame.pixels[std::size_t{rows[j]} * frame.width * 4];
        for (std::uint32_t i = 0; i < out.width; ++i, to += 4) std::memcpy(to, row + std::size_t{columns[i]} * 4, 4);
    }
    AppearanceGeometry geometry;
    geometry.content = {0, 0, frame.width, frame.height};
    geometry.radius = plan.corner_radius;
    geometry.content_width = plan.content_width;
    geometry.content_height = plan.content_height;
    geometry.origin_x = plan.margin_left;
    geometry.origin_y = plan.margin_top;
    geometry.scale_x = plan.scale_x_wide;
    geometry.scale_y = plan.scale_y_wide;
    geometry.style = plan.style;
    paint_pin_appearance(out, geometry);
    return out;
}

} // namespace

core::Result<PinExportRequest> build_pin_export_request(const PinExportInput& input) {
    if (input.image_processing) return core::Error::untranslated(core::ErrorKind::busy, "贴图图像正在处理，请稍后再试");
    const auto& frame = input.frame;
    if (!frame || frame->width == 0 || frame->height == 0 || !frame->has_consistent_size()) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "导出底图没有像素");
    }
    const image::PixelRect region{0, 0, frame->width, frame->height};
    BRIVANTA_TRY(auto projection, render::zoomed_output_projection(region, input.zoom));
    std::optional<render::PinFinishLayout> appearance;
    if (input.finish) {
        render::SelectionFinishStyle style = *input.finish;
        BRIVANTA_TRY(appearance, render::pin_finish_layout(region, style, input.zoom));
    }
    return PinExportRequest{frame, projection, std::move(appearance), input.opacity};
}

core::Result<std::shared_ptr<const image::BgraImage>> render_pin_export_image(const PinExportRequest& request) {
    const auto& frame = *request.frame;
    if (!request.appearance && is_identity(request.projection) && request.opacity == 255) return request.frame;
    image::BgraImage out;
    if (request.appearance) {
        BRIVANTA_TRY(out, render_framed(frame, *request.appearance));
    } else if (is_identity(request.projection)) {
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
