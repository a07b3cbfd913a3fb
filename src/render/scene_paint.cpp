/*
 * Composites a scene's layers onto BGRA pixels, either into a caller's image or into a fresh one
 * built from the source tiles. Positions stay in canvas space: `rect` says which canvas rectangle
 * the target holds, and pixel_at turns a position into a buffer offset. All painting goes through
 * paint_scene_layers, which validates first and then hands layers in list order to paint_layer, so
 * later layers land on top. Region rendering adds a small least-recently-used cache, guarded by
 * its own lock, that keeps painted grid cells per layer list.
 */
#include "render/scene_paint.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/projected_text.hpp"
#include "render/output_projection.hpp"
#include "render/scene_shapes.hpp"

namespace brivanta::render {

namespace {

core::Error paint_error(const std::string& zh) { return render_error(core::ErrorKind::internal, zh); }

// Takes the row stride from `rect` and checks no bounds, so (x, y) must lie inside `rect` and the
// image must have exactly its size. With `rect` at (100, 50) and 200 wide, pixel (103, 52) is at
// byte (2 * 200 + 3) * 4 = 1612.
std::uint8_t* pixel_at(BgraImage& image, const PixelRect& rect, std::uint32_t x, std::uint32_t y) {
    return image.pixels.data() + (static_cast<std::size_t>(y - rect.y) * rect.width + (x - rect.x)) * 4;
}

// Blue sits in the low byte of `colour`, so 0xFF8000 is passed on as 0x00, 0x80, 0xFF. The top
// byte is ignored; opacity has to arrive through `weight`.
void blend_colour(std::uint8_t* p, std::uint32_t colour, float weight) {
    blend_bgra_pixel(p, static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
                             static_cast<std::uint8_t>((colour >> 16) & 0xFF), weight);
}

void paint_pieces(const std::vector<ImagePiece>& pieces, BgraImage& target, const PixelRect& rect) {
    for (const ImagePiece& piece : pieces) blit_bgra_region(target, rect, *piece.image, piece.rect);
}

// Overwrites instead of blending, alpha included, so whatever lower layers drew under the piece is
// gone. Rows are copied one at a time because piece and target can differ in stride and origin.
void paint_replace(const ImagePiece& piece, BgraImage& target, const PixelRect& rect) {
    const auto meet = core::intersect(rect, piece.rect);
    if (!meet) return;
    for (std::uint32_t y = meet->y; y < meet->y + meet->height; ++y) {
        const std::uint8_t* from = piece.image->pixels.data() +
                                   (static_cast<std::size_t>(y - piece.rect.y) * piece.rect.width + (meet->x - piece.rect.x)) * 4;
        std::memcpy(pixel_at(target, rect, meet->x, y), from, static_cast<std::size_t>(meet->width) * 4);
    }
}

// Walks the mask's own rectangle without clipping, which relies on the mask having been rasterized
// with `rect` as its limit. Coverage scales opacity: a byte of 128 at opacity 0.5 blends with a
// weight of about 0.25.
void paint_mask(const CoverageMask& mask, BgraImage& target, const PixelRect& rect, std::uint32_t colour, float opacity) {
    for (std::uint32_t y = mask.rect.y; y < mask.rect.y + mask.rect.height; ++y)
        for (std::uint32_t x = mask.rect.x; x < mask.rect.x + mask.rect.width; ++x) {
            const std::uint8_t c = mask.bytes[static_cast<std::size_t>(y - mask.rect.y) * mask.rect.width + (x - mask.rect.x)];
            if (c != 0) blend_colour(pixel_at(target, rect, x, y), colour, static_cast<float>(c) / 255.0f * opacity);
        }
}

void paint_vector(const VectorLayer& layer, BgraImage& target, const PixelRect& rect) {
    const auto mask = rasterize_vector_layer_coverage(rect, *layer.path, *layer.segments, layer.style, layer.arrow);
    // No mask means the path has no bounds or its stroke misses `rect`; nothing is drawn then.
    if (mask) paint_mask(*mask, target, rect, layer.style.color, layer.style.opacity);
}

// The colours come from the prepared tile images, not from the stroke's style, which supplies the
// shape and the opacity.
void paint_multiply(const MultiplyHighlightLayer& layer, BgraImage& target, const PixelRect& rect) {
    const float opacity = std::clamp(layer.stroke.style.opacity, 0.0f, 1.0f);
    for (const auto& tile : *layer.tiles) {
        // Coverage is limited to the tile's core, so the margin that `expanded` adds is not
        // painted. The image is still indexed by `expanded`, which gives its origin and stride.
        const auto meet = core::intersect(tile->core, rect);
        if (!meet) continue;
        const auto mask = rasterize_vector_layer_coverage(*meet, *layer.stroke.path, *layer.stroke.segments,
                                                          layer.stroke.style, false);
        if (!mask) continue;
        for (std::uint32_t y = mask->rect.y; y < mask->rect.y + mask->rect.height; ++y)
            for (std::uint32_t x = mask->rect.x; x < mask->rect.x + mask->rect.width; ++x) {
                const std::uint8_t c = mask->bytes[static_cast<std::size_t>(y - mask->rect.y) * mask->rect.width + (x - mask->rect.x)];
                if (c == 0) continue;
                const std::uint8_t* s = tile->image->pixels.data() +
                    (static_cast<std::size_t>(y - tile->expanded.y) * tile->expanded.width + (x - tile->expanded.x)) * 4;
                // Tile alpha, coverage and opacity multiply: alpha 255, coverage 51 and opacity
                // 0.5 give 1 * 0.2 * 0.5 = 0.1.
                blend_bgra_pixel(pixel_at(target, rect, x, y), s[0], s[1], s[2],
                                         static_cast<float>(s[3]) / 255.0f * static_cast<float>(c) / 255.0f * opacity);
            }
    }
}

void paint_segments(const SegmentsLayer& layer, BgraImage& target, const PixelRect& rect) {
    const float h = layer.style.width / 2.0f;
    for (const LineSegment& s : *layer.segments) {
        // The box reaches h + 1 past the segment, beyond the distance h + 0.5 where the weight
        // drops to zero, so no partly covered pixel is cut off.
        const auto box = image::pixel_rect_in_canvas(
            {std::min(s.x0, s.x1) - h - 1, std::min(s.y0, s.y1) - h - 1, std::abs(s.x1 - s.x0) + 2 * h + 2,
             std::abs(s.y1 - s.y0) + 2 * h + 2}, rect);
        if (!box) continue;
        for (std::uint32_t y = box->y; y < box->y + box->height; ++y)
            for (std::uint32_t x = box->x; x < box->x + box->width; ++x) {
                const float d = vector::point_segment_distance(
                    {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}, {s.x0, s.y0}, {s.x1, s.y1});
                // The edge fades over one pixel. A width of 4 gives h = 2, so a pixel centre 1.5
                // away gets weight 1, one 2 away gets 0.5 and one 2.5 away gets 0.
                blend_colour(pixel_at(target, rect, x, y), layer.style.color, std::clamp(h + 0.5f - d, 0.0f, 1.0f));
            }
    }
}

// Cells are written as opaque pixels with no blending, so they hide the layers below them.
void paint_cells(const std::vector<MosaicCell>& cells, BgraImage& target, const PixelRect& rect) {
    for (const auto& cell : cells) {
        const auto meet = core::intersect(cell.rect, rect);
        if (!meet) continue;
        const std::uint8_t colour[4] = {static_cast<std::uint8_t>(cell.colour & 0xFF),
                                        static_cast<std::uint8_t>((cell.colour >> 8) & 0xFF),
                                        static_cast<std::uint8_t>((cell.colour >> 16) & 0xFF), 255};
        for (std::uint32_t y = meet->y; y < meet->y + meet->height; ++y) {
            std::uint8_t* p = pixel_at(target, rect, meet->x, y);
            for (std::uint32_t i = 0; i < meet->width; ++i, p += 4) std::memcpy(p, colour, 4);
        }
    }
}

// layer_kind has to agree with the alternative the layer holds, as std::get throws on a mismatch.
// Watermark text is the one case that can return an error; the other painters return nothing and
// end at the shared ok().
core::Result<void> paint_layer(const SceneLayer& layer, BgraImage& target, const PixelRect& rect) {
    switch (layer_kind(layer)) {
        case LayerKind::Empty: break;
        case LayerKind::ReplaceImage: paint_replace(std::get<ReplaceImageLayer>(layer).piece, target, rect); break;
        case LayerKind::Image: {
            const ImagePiece& piece = std::get<ImageLayer>(layer).piece;
            blit_bgra_region(target, rect, *piece.image, piece.rect);
            break;
        }
        case LayerKind::WatermarkText:
            // The model's projected renderer draws watermarks at every scale, so 1× and zoomed
            // outputs share one pattern and one text path.
            return render_projected_text(*std::get<WatermarkTextLayer>(layer).object, target,
                                                     OutputProjection::identity(rect));
        case LayerKind::LocalFillImages: paint_pieces(*std::get<LocalFillImagesLayer>(layer).pieces, target, rect); break;
        case LayerKind::SmartEffectImages: paint_pieces(*std::get<SmartEffectImagesLayer>(layer).pieces, target, rect); break;
        case LayerKind::SpotlightLayer:
            paint_spotlight_layer(*std::get<SpotlightSceneLayer>(layer).layer, target, rect);
            break;
        case LayerKind::Vector: paint_vector(std::get<VectorLayer>(layer), target, rect); break;
        case LayerKind::MultiplyHighlight: paint_multiply(std::get<MultiplyHighlightLayer>(layer), target, rect); break;
        case LayerKind::Segments: paint_segments(std::get<SegmentsLayer>(layer), target, rect); break;
        case LayerKind::MosaicCells: paint_cells(*std::get<MosaicCellsLayer>(layer).cells, target, rect); break;
    }
    return core::ok();
}

// The 128-pixel grid cells (clipped to the canvas) meeting `rect`, row by row.
std::vector<PixelRect> grid_tiles(const PixelRect& rect, const PixelRect& canvas) {
    // Starts are rounded down to the grid, so requests with different origins share cells. For x =
    // 300 and width 100 the columns start at 256 and 384. Cells over the canvas edge are cut
    // short, and the 64-bit counters keep the sums from wrapping.
    std::vector<PixelRect> tiles;
    const std::uint64_t right = std::uint64_t{rect.x} + rect.width, bottom = std::uint64_t{rect.y} + rect.height;
    for (std::uint64_t y = rect.y / kRegionTileSize * kRegionTileSize; y < bottom; y += kRegionTileSize)
        for (std::uint64_t x = rect.x / kRegionTileSize * kRegionTileSize; x < right; x += kRegionTileSize) {
            const auto cell = core::intersect(
                {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), kRegionTileSize, kRegionTileSize}, canvas);
            if (cell) tiles.push_back(*cell);
        }
    return tiles;
}

// Also true for a scene without layers, since all_of holds on an empty range.
bool all_empty(const Scene& scene) {
    return std::all_of(scene.layers.begin(), scene.layers.end(),
                       [](const SceneLayer& l) { return layer_kind(l) == LayerKind::Empty; });
}

}  // namespace

core::Result<void> paint_scene_layers(const Scene& scene, std::size_t first, std::size_t end, BgraImage& target,
                                      const PixelRect& rect) {
    // Looks at the whole scene, so a failed object outside [first, end) refuses the call too.
    if (const auto failure = scene.first_failure()) return paint_error(*failure);
    // Bounds the pixel count so that four bytes per pixel still fit in 64 bits; it runs before the
    // check of the buffer size.
    if (static_cast<std::uint64_t>(target.width) * target.height > (std::uint64_t{1} << 62) - 1)
        return paint_error("场景合成像素尺寸溢出");
    if (target.width != rect.width || target.height != rect.height || !target.has_consistent_size() ||
        target.width == 0 || target.height == 0)
        return paint_error("场景合成范围与目标图片不一致");
    end = std::min(end, scene.layers.size());
    // Both ends are clamped: an `end` past the list stops at the last layer, and a `first` past
    // `end` gives an empty range that succeeds.
    const auto begin = scene.layers.begin() + static_cast<std::ptrdiff_t>(std::min(first, end));
    const auto stop = scene.layers.begin() + static_cast<std::ptrdiff_t>(end);
    // Every watermark is checked before any pixel changes.
    for (auto layer = begin; layer != stop; ++layer) {
        if (layer_kind(*layer) != LayerKind::WatermarkText) continue;
        BRIVANTA_TRY_VOID(validate_target_text(*std::get<WatermarkTextLayer>(*layer).object,
                                                                  OutputProjection::identity(rect)));
    }
    // Drawing text can still fail here, after lower layers have been painted, so on an error the
    // target may hold a partial picture.
    for (auto layer = begin; layer != stop; ++layer) BRIVANTA_TRY_VOID(paint_layer(*layer, target, rect));
    return core::ok();
}

core::Result<void> paint_scene_into_image(const Scene& scene, BgraImage& target, const PixelRect& rect) {
    return paint_scene_layers(scene, 0, scene.layers.size(), target, rect);
}

core::Result<void> paint_scene_expect(const Scene& scene, BgraImage& target, const PixelRect& rect) {
    auto painted = paint_scene_into_image(scene, target, rect);
    if (!painted) {
        return std::move(painted).error().with_context(
            core::BilingualText::untranslated("验收场景合成失败，不能继续读取部分输出"));
    }
    return core::ok();
}

// The image is composed for the same `rect` that is painted, as the size check requires. An empty
// `rect` is refused by that check.
core::Result<BgraImage> render_region_direct(const Scene& scene, const SceneSource& source, const PixelRect& rect) {
    BgraImage image = compose_tile_canvas(source.tile_set(), rect);
    BRIVANTA_TRY_VOID(paint_scene_into_image(scene, image, rect));
    return image;
}

core::Result<BgraImage> render_scene_region(const Scene& scene, const SceneSource& source, const PixelRect& rect) {
    // Grid cells are cut at the canvas edge, so a region reaching outside would keep unfilled
    // pixels on the cached path. Such regions, and scenes with a failure or no cache, go the
    // direct way, which also reports the error.
    const bool inside = rect.width != 0 && rect.height != 0 && core::intersect(rect, source.canvas) == rect;
    if (!inside || scene.first_failure() || !scene.region_cache) return render_region_direct(scene, source, rect);
    if (all_empty(scene)) return compose_tile_canvas(source.tile_set(), rect);

    RegionCache& cache = *scene.region_cache;
    // Held through the whole hit path, because `entry` and its tiles refer into the shared cache.
    // An early return releases it.
    std::unique_lock guard(cache.lock);
    const auto found = std::find_if(cache.entries.begin(), cache.entries.end(),
                                    [&](const RegionCache::Entry& e) { return scene_layers_equal(e.key, scene.layers); });
    if (found == cache.entries.end()) {
        // Hits are rotated to the back below, so the front entry is the least recently used.
        if (cache.entries.size() > kRegionCacheEntries - 1) cache.entries.erase(cache.entries.begin());
        // A first request records just the layer list. Whole cells are painted from the second
        // request on, so a list that keeps changing does not pay for tiles it will not reuse.
        cache.entries.push_back({scene.layers, {}});
        guard.unlock();
        return render_region_direct(scene, source, rect);
    }
    std::rotate(found, found + 1, cache.entries.end());
    RegionCache::Entry& entry = cache.entries.back();
    BgraImage out = new_bgra_image(rect);
    std::vector<PixelRect> used;
    for (const PixelRect& cell : grid_tiles(rect, source.canvas)) {
        auto tile = std::find_if(entry.tiles.begin(), entry.tiles.end(), [&](const RegionCache::Tile& t) { return t.rect == cell; });
        if (tile == entry.tiles.end()) {
            BgraImage image = compose_tile_canvas(source.tile_set(), cell);
            // The full cell is painted even when `rect` touches just a corner, so that later
            // overlapping requests can use it.
            BRIVANTA_TRY_VOID(paint_scene_into_image(scene, image, cell));
            entry.tiles.push_back({cell, std::move(image)});
            // push_back may move the vector's storage, so the iterator is taken afresh.
            tile = entry.tiles.end() - 1;
        }
        used.push_back(cell);
        Tile borrowed{tile->image.pixels, cell};
        const auto meet = core::intersect(cell, rect);
        for (std::uint32_t y = meet->y; y < meet->y + meet->height; ++y)
            std::memcpy(out.pixels.data() + (static_cast<std::size_t>(y - rect.y) * rect.width + (meet->x - rect.x)) * 4,
                        borrowed.pixels.data() + (static_cast<std::size_t>(y - cell.y) * cell.width + (meet->x - cell.x)) * 4,
                        static_cast<std::size_t>(meet->width) * 4);
    }
    // Trimming drops the tiles this request did not use. A request that needs more than the limit
    // by itself keeps them all.
    if (entry.tiles.size() > kRegionCacheTiles) {
        std::erase_if(entry.tiles, [&](const RegionCache::Tile& t) {
            return std::find(used.begin(), used.end(), t.rect) == used.end();
        });
    }
    return out;
}

}  // namespace brivanta::render
