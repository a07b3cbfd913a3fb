/*
 * Builds and caches the image tiles that show a selection's finish around its area and at its
 * corners. One entry point decides each frame whether to drop, keep or rebuild the cache. A
 * rebuild plans the output geometry once, then appends ring tiles and after them corner tiles to a
 * single vector, all in output coordinates. The cache is assigned only after every step has
 * succeeded, so a half-built preview is not shown.
 */
#include "canvas/finish_preview.hpp"

#include <cmath>

#include "render/scene_paint.hpp"
#include "selection_finish/preview_tiles.hpp"
#include "selection_finish/rendering.hpp"
#include "selection_finish/style.hpp"

namespace brivanta::canvas {

namespace {

namespace sf = selection_finish;

// A tile with nothing visible comes back from the upload as an empty optional; it adds no entry
// and still counts as success.
core::Result<void> add_tile(std::vector<FinishTile>& tiles, const image::PixelRect& rect, image::BgraImage pixels,
                            FinishTileKind kind) {
    BRIVANTA_TRY(auto uploaded, upload_bgra_tile(rect, pixels, kind));
    if (uploaded) tiles.push_back(std::move(*uploaded));
    return core::ok();
}

core::Result<void> add_ring(std::vector<FinishTile>& tiles, sf::SelectionFinishStyle& style,
                            const sf::SelectionFinishPlan& plan, const image::PixelRect& area) {
    const auto clamped = sf::copy_clamped_selection_finish_style(style);
    const bool shadow = sf::shadow_is_visible(clamped), border = sf::border_is_visible(clamped);
    // Bands reach from the output's edge past the left margin and the corner curve, plus the
    // border and 2 spare pixels: margin 20, radius 7.5 and a visible 3 px border give 20 + 8 + 3 +
    // 2 = 33. The sum runs in 64 bits so that saturated terms cannot wrap, and is capped to 32
    // bits below.
    const std::uint64_t thickness = std::uint64_t{plan.margins.left} + sf::ceil_saturated(plan.shape.radius) +
                                    (border ? sf::ceil_saturated(clamped.border_thickness) : 0) + 2;
    const auto ring = sf::split_finish_frame_bands(plan.output_width, plan.output_height,
                                                   static_cast<std::uint32_t>(std::min<std::uint64_t>(thickness, 0xFFFFFFFF)));
    for (const auto& rect : ring) {
        if (shadow) {
            // The two trailing flags choose the part: true, false renders the shadow alone and
            // false, true the border alone. Separate tiles let each carry its own kind.
            BRIVANTA_TRY(auto layer, sf::render_selection_finish_layer(style, area.width, area.height, rect, true, false));
            BRIVANTA_TRY_VOID(add_tile(tiles, rect, std::move(layer), FinishTileKind::shadow_ring));
        }
        if (border) {
            BRIVANTA_TRY(auto layer, sf::render_selection_finish_layer(style, area.width, area.height, rect, false, true));
            BRIVANTA_TRY_VOID(add_tile(tiles, rect, std::move(layer), FinishTileKind::border_ring));
        }
    }
    return core::ok();
}

core::Result<void> add_corners(std::vector<FinishTile>& tiles, sf::SelectionFinishStyle& style,
                               const sf::SelectionFinishPlan& plan, const image::PixelRect& area,
                               const FinishPreviewRequest& request) {
    const double radius = sf::compute_selection_finish_corner_radius(style, area.width, area.height).radius;
    // Written as a negation so that a NaN radius also ends here. Square corners, or no scene or
    // source to draw from, leave the preview with its rings only.
    if (!(radius > 0) || !request.scene || !request.source) return core::ok();
    for (const auto& square : finish_corner_squares(area.width, area.height, radius)) {
        // Squares are relative to the content. Adding the area's origin gives canvas coordinates
        // for reading the scene; adding the plan's content offset gives output coordinates for the
        // tile. With the area at x 100 and a content offset of 12, a square at x 192 is read at
        // 292 and placed at 204.
        const image::PixelRect on_canvas{area.x + square.x, area.y + square.y, square.width, square.height};
        BRIVANTA_TRY(auto content, render::render_scene_region(*request.scene, *request.source, on_canvas));
        const sf::TileRect in_output{plan.content.x + square.x, plan.content.y + square.y, square.width, square.height};
        // The scene pixels are used twice, as the input of the finished tile and then as the
        // backdrop beneath it, so they must not be moved into this call.
        BRIVANTA_TRY(auto pixels, sf::render_finish_content_tile(style, area.width, area.height, in_output, content.pixels));
        sf::FinishTile tile{in_output, std::move(pixels)};
        sf::composite_finish_tile_on_backdrop(tile, content.pixels, plan.shape, square.x, square.y, 0, 0, false);
        BRIVANTA_TRY_VOID(add_tile(tiles, in_output,
                                   image::BgraImage{std::move(tile.pixels), 0, square.width, square.height},
                                   FinishTileKind::content_corner));
    }
    return core::ok();
}

core::Result<FinishPreview> build_preview(const FinishPreviewRequest& request) {
    // A copy, because the helpers take the style by non-const reference. The preview stores the
    // request's own key, so the next frame compares against what was asked for.
    auto style = request.key.style;
    const image::PixelRect& area = request.key.area;
    BRIVANTA_TRY(const auto plan, sf::plan_selection_finish_output(style, area.width, area.height));
    FinishPreview preview{request.key, {}, plan.content.x, plan.content.y};
    BRIVANTA_TRY_VOID(add_ring(preview.tiles, style, plan, area));
    BRIVANTA_TRY_VOID(add_corners(preview.tiles, style, plan, area, request));
    return preview;
}

}  // namespace

core::Result<void> refresh_finish_preview(std::optional<FinishPreview>& cache, const FinishPreviewRequest& request) {
    auto style = request.key.style;
    if (!sf::selection_finish_has_effect(style) || request.adjusting) {
        cache.reset();
        return core::ok();
    }
    // The key stands for everything the tiles depend on. The scene and source are not compared, so
    // a change in either must show in the key's revision or stamp.
    if (cache && cache->key == request.key) return core::ok();
    auto built = build_preview(request);
    if (!built) {
        // With the cache empty, the next frame that still wants a preview tries the build again.
        cache.reset();
        return std::unexpected(std::move(built).error());
    }
    cache = std::move(*built);
    return core::ok();
}

}  // namespace brivanta::canvas
