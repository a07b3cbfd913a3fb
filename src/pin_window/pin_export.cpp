/*
 * Turns a pin's state into the bitmap to export, in two steps. build_pin_export_request checks the
 * input, picks the region and fixes projection and frame layout; render_pin_export_image then
 * works from that request alone. Rendering takes one of three paths (framed, 1:1 or projected),
 * and opacity is applied to the result of whichever ran. A picture that nothing alters is returned
 * as it is, without a copy.
 */
#include "pin_window/pin_export.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pin_window/chrome/pin_export_paint.hpp"
#include "render/crop_mask.hpp"
#include "render/projected_scene.hpp"
#include "render/scene_paint.hpp"
#include "render/zoomed_projection.hpp"
#include "selection_finish/rendering.hpp"

namespace brivanta::pin_window {

namespace {

bool is_identity(const render::OutputProjection& projection) {
    return projection == render::OutputProjection::identity(projection.source);
}

// The region at 1:1: what the pin shows of it, cut by the mask.
core::Result<image::BgraImage> render_region(const PinExportRequest& request, const image::PixelRect& region) {
    BRIVANTA_TRY(auto image, render::render_scene_region(*request.scene, request.source, region));
    // The mask comes after the scene so that it cuts the drawing as well as the picture.
    if (request.mask) render::apply_crop_mask(*request.mask, image, region);
    return image;
}

// The drawing re-rendered over the projected picture, then the mask projected.
core::Result<void> project_drawing(const PinExportRequest& request, image::BgraImage& out,
                                   const render::OutputProjection& projection) {
    BRIVANTA_TRY_VOID(render::project_scene(*request.scene, out, request.source, projection, true));
    if (request.mask) render::apply_projected_crop_mask(*request.mask, out, projection);
    return core::ok();
}

// Output column (row) i takes the picture pixel nearest to its centre, held inside the picture so
// that the partly covered edge pixels show its edge.
std::vector<std::uint32_t> nearest_taps(std::uint32_t count, float offset, float scale, std::uint32_t side) {
    std::vector<std::uint32_t> taps(count);
    // The largest float below side, so truncation ends at side - 1. The integer min below covers
    // sides above 2^24, which a float can't always hold exactly.
    const float last = std::nextafter(static_cast<float>(side), 0.0f);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The half moves from a pixel's corner to its centre. With offset 0, scale 2 and side 2,
        // four outputs give 0.25, 0.75, 1.25 and 1.75, hence taps 0, 0, 1, 1.
        const float at = std::clamp((static_cast<float>(i) + 0.5f + offset) / scale, 0.0f, last);
        taps[i] = std::min(static_cast<std::uint32_t>(at), side - 1);
    }
    return taps;
}

core::Result<image::BgraImage> render_framed(const PinExportRequest& request, const render::PinFinishLayout& plan) {
    // At scale 1 nothing needs resampling: the finish is applied straight to the 1:1 content,
    // drawing and mask included.
    if (plan.scale_x == 1.0f && plan.scale_y == 1.0f) {
        BRIVANTA_TRY(const auto content, render_region(request, plan.region));
        render::SelectionFinishStyle style = plan.style;
        return selection_finish::apply_selection_finish(style, content);
    }
    // Only the tiles are composed here, without the drawing, which is rendered later at output
    // size instead of being enlarged with the pixels.
    const image::BgraImage frame = render::compose_tile_canvas(request.source.tile_set(), plan.region);
    image::BgraImage out;
    out.width = plan.output_width;
    out.height = plan.output_height;
    // Starting from size_t keeps the product out of 32-bit arithmetic; the row offset below does
    // the same.
    out.pixels.resize(std::size_t{out.width} * out.height * 4);
    // The column mapping is the same for each row, so both axes are worked out once. The loop then
    // fills the whole output, margins included, with clamped edge pixels.
    const auto columns = nearest_taps(out.width, plan.frame_x, plan.scale_x, frame.width);
    const auto rows = nearest_taps(out.height, plan.frame_y, plan.scale_y, frame.height);
    std::uint8_t* to = out.pixels.data();
    for (std::uint32_t j = 0; j < out.height; ++j) {
        const std::uint8_t* row = &frame.pixels[std::size_t{rows[j]} * frame.width * 4];
        for (std::uint32_t i = 0; i < out.width; ++i, to += 4) std::memcpy(to, row + std::size_t{columns[i]} * 4, 4);
    }
    // Offsets and scales must be those given to nearest_taps, or the drawing would not line up
    // with the picture under it.
    const render::OutputProjection projection{plan.region,        plan.frame_x, plan.frame_y, out.width,
                                              out.height,         plan.scale_x, plan.scale_y};
    BRIVANTA_TRY_VOID(project_drawing(request, out, projection));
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
    // Painted after the drawing and the mask, so neither of them touches the frame.
    paint_pin_appearance(out, geometry);
    return out;
}

core::Result<image::PixelRect> export_region(const PinExportInput& input) {
    const auto& frame = *input.frame;
    if (!input.drawing) return image::PixelRect{0, 0, frame.width, frame.height};
    const auto& drawing = *input.drawing;
    if (!drawing.mask) return drawing.visible;
    const auto cut = render::mask_output_rect(*drawing.mask, drawing.visible);
    if (!cut) return core::Error::bad_input({"套索与选区没有交集", "The lasso doesn't overlap the selection"});
    return *cut;
}

} // namespace

core::Result<PinExportRequest> build_pin_export_request(const PinExportInput& input) {
    if (input.image_processing) return core::Error::untranslated(core::ErrorKind::busy, "贴图图像正在处理，请稍后再试");
    const auto& frame = input.frame;
    if (!frame || frame->width == 0 || frame->height == 0 || !frame->has_consistent_size()) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "导出底图没有像素");
    }
    // export_region dereferences the frame, so it must stay behind the check above.
    BRIVANTA_TRY(const auto region, export_region(input));
    PinExportRequest request;
    BRIVANTA_TRY(request.projection, render::zoomed_output_projection(region, input.zoom));
    if (input.finish) {
        render::SelectionFinishStyle style = *input.finish;
        BRIVANTA_TRY(request.appearance, render::pin_finish_layout(region, style, input.zoom));
    }
    if (input.drawing) {
        request.source = input.drawing->source;
        // The renderers dereference the scene, so a drawing without one gets an empty scene.
        request.scene = input.drawing->scene ? input.drawing->scene : render::new_empty_scene();
        request.mask = input.drawing->mask;
    } else {
        // Without a drawing the frame becomes the single image of a canvas of its own size, so
        // both cases render the same way. Only this branch sets picture, which the shortcut in
        // render_pin_export_image needs.
        request.source.images.push_back({frame, region});
        request.source.canvas = region;
        request.scene = render::new_empty_scene();
        request.picture = frame;
    }
    request.opacity = input.opacity;
    return request;
}

core::Result<std::shared_ptr<const image::BgraImage>> render_pin_export_image(const PinExportRequest& request) {
    const bool identity = is_identity(request.projection);
    // Each condition rules out a change to the pixels. An undrawn, unframed pin at zoom 1 and
    // opacity 255 returns the shared picture; at opacity 254 it is rendered into a new image.
    if (request.picture && !request.appearance && identity && request.opacity == 255) return request.picture;
    image::BgraImage out;
    // The frame is tested first because render_framed handles both scale 1 and enlargement itself.
    if (request.appearance) {
        BRIVANTA_TRY(out, render_framed(request, *request.appearance));
    } else if (identity) {
        BRIVANTA_TRY(out, render_region(request, request.projection.source));
    } else {
        BRIVANTA_TRY(out, render::new_output_projection(request.projection, request.source.tile_set()));
        BRIVANTA_TRY_VOID(project_drawing(request, out, request.projection));
    }
    apply_pin_export_opacity(out, request.opacity);
    return std::make_shared<const image::BgraImage>(std::move(out));
}

} // namespace brivanta::pin_window
