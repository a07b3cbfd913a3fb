/*
 * Keeps the magnifier's pixel sample in step with the pointer, maps the system cursor to a canvas
 * pixel, and renders a capture area for read-back. The sampler caches one patch under its pixel
 * and base-layer switch, and drops it when the magnifier has nothing to show. Cursor syncing
 * changes the caller's PointerPixels only when a different valid pixel is found.
 */
#include "canvas/magnifier_sample.hpp"

#include "core/checked_math.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::canvas {

void MagnifierSampler::drop() { sample_.reset(); }

bool MagnifierSampler::refresh(const MagnifierRequest& r, const render::SceneSource& source) {
    // The sign tests come first, since a negative coordinate cast to unsigned would turn into a
    // huge value.
    const bool inside = r.x >= 0 && r.y >= 0 && static_cast<std::uint32_t>(r.x) < r.canvas_width &&
                        static_cast<std::uint32_t>(r.y) < r.canvas_height;
    if (!r.shown || r.has_selection || !inside) {
        drop();
        return false;
    }
    if (sample_ && x_ == r.x && y_ == r.y && base_layer_ == r.base_layer) return true;
    auto patch = render::sample_magnifier_patch(source.tile_set(), r.canvas_width, r.canvas_height, r.x, r.y);
    if (!patch) {
        // A failed sample also discards the earlier one, so sample() does not return pixels from
        // another position.
        drop();
        return false;
    }
    // A new object is made rather than the old one overwritten, so a holder of the earlier pointer
    // keeps an unchanged patch.
    sample_ = std::make_shared<const render::MagnifierPatch>(std::move(*patch));
    x_ = r.x;
    y_ = r.y;
    base_layer_ = r.base_layer;
    return true;
}

std::optional<core::Point<std::int32_t>> pointer_pixel_from_cursor(std::int32_t cursor_x, std::int32_t cursor_y,
                                                                   std::int32_t canvas_x, std::int32_t canvas_y,
                                                                   std::uint32_t canvas_width,
                                                                   std::uint32_t canvas_height) {
    // A cursor at −5 on a canvas starting at −1920 gives pixel 1915.
    const auto dx = core::checked_sub(cursor_x, canvas_x), dy = core::checked_sub(cursor_y, canvas_y);
    if (!dx || !dy) return std::nullopt;
    const std::int32_t x = *dx, y = *dy;
    if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= canvas_width || static_cast<std::uint32_t>(y) >= canvas_height)
        return std::nullopt;
    return core::Point<std::int32_t>{x, y};
}

PointerSync sync_pointer_from_cursor(PointerPixels& pixels, const std::optional<core::Point<std::int32_t>>& cursor,
                                     const core::DesktopRect& canvas) {
    if (!cursor) return PointerSync::lost;
    const auto pixel = pointer_pixel_from_cursor(cursor->x, cursor->y, canvas.x, canvas.y, canvas.width, canvas.height);
    if (!pixel) return PointerSync::lost;
    if (*pixel == pixels.current) return PointerSync::unchanged;
    pixels = {*pixel, *pixel};
    return PointerSync::moved;
}

core::Result<image::BgraImage> render_capture_area_pixels(const CanvasSource& source, const render::Scene& scene,
                                                          const image::PixelRect& rect) {
    // The crop comes first because the scene is painted over its pixels.
    BRIVANTA_TRY(auto image, crop_canvas_source(source, rect));
    BRIVANTA_TRY_VOID(render::paint_scene_expect(scene, image, rect));
    return image;
}

}  // namespace brivanta::canvas
