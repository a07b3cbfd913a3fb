/*
 * Composes mosaic or blur image pieces for an object's effect regions. The regions become canvas
 * bounds, which are clipped and sorted into 256-pixel chunks; each touched chunk then gets a
 * sample made from the source tiles with the scene painted over it, a coverage map and one output
 * piece. Bounds and regions share one index, so both lists must keep the same order and length.
 * The limits on work, chunk count and output are checked before the first sample is composed, and
 * a failed check or step returns an error instead of a partial list.
 */
#include "render/smart_effect_scene.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"
#include "render/layer_reach.hpp"
#include "render/scene_paint.hpp"
#include "render/scene_shapes.hpp"

namespace brivanta::render {

namespace {

constexpr std::uint32_t kChunk = 256;
// Caps the summed area of the clipped region bounds; pixels shared by several regions count once
// for each of them.
constexpr std::uint64_t kWorkBudget = 128'000'000;
constexpr std::size_t kMaxChunks = 65'536;

core::Error fail(const char* zh) { return render_error(core::ErrorKind::bad_input, zh); }

// One touched cell of the 256-pixel grid: the indices of the regions whose bounds reach it, and
// the smallest rectangle round their parts in it.
struct Chunk {
    std::vector<std::size_t> regions;
    PixelRect unite;
};

// floor/ceil of the rectangle's edges clipped to `limit` (a NaN edge takes the limit's edge).
std::optional<PixelRect> clip_out(const core::RectF& r, const PixelRect& limit) {
    // With a limit from 0 to 100, x 10.5 and width 5 give left 10 and right 16, so partly touched
    // pixels are included. Clipping comes before the casts, which keeps the values within the
    // limit.
    const double lx = limit.x, ly = limit.y, rx = lx + limit.width, by = ly + limit.height;
    const auto pick = [](double value, double fallback, bool low) {
        if (std::isnan(value)) return fallback;
        return low ? std::max(value, fallback) : std::min(value, fallback);
    };
    const double left = pick(std::floor(static_cast<double>(r.x)), lx, true);
    const double right = pick(std::ceil(static_cast<double>(r.x) + r.width), rx, false);
    const double top = pick(std::floor(static_cast<double>(r.y)), ly, true);
    const double bottom = pick(std::ceil(static_cast<double>(r.y) + r.height), by, false);
    if (!(left < right) || !(top < bottom)) return std::nullopt;
    return PixelRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                     static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

// The pixels the effect reads to produce unite, cut to the canvas. Blur reads 3 × radius beyond
// each side; mosaic takes whole blocks, or a block split by a chunk border would see different
// pixels on its two sides.
PixelRect source_rect(const PixelRect& unite, bool blur, std::uint32_t block, std::uint32_t radius, const PixelRect& canvas) {
    std::uint64_t left, top, right, bottom;
    if (blur) {
        const std::uint32_t margin = 3 * radius;
        left = unite.x > margin ? unite.x - margin : 0;
        top = unite.y > margin ? unite.y - margin : 0;
        right = std::uint64_t{unite.x} + unite.width + margin;
        bottom = std::uint64_t{unite.y} + unite.height + margin;
    } else {
        // Blocks are counted from canvas coordinate 0, not from unite: with block 10, x 23 and
        // width 14 the sample runs from 20 to 40.
        left = unite.x / block * block;
        top = unite.y / block * block;
        right = (std::uint64_t{unite.x} + unite.width + block - 1) / block * block;
        bottom = (std::uint64_t{unite.y} + unite.height + block - 1) / block * block;
    }
    left = std::max<std::uint64_t>(left, canvas.x);
    top = std::max<std::uint64_t>(top, canvas.y);
    right = std::min<std::uint64_t>(right, std::uint64_t{canvas.x} + canvas.width);
    bottom = std::min<std::uint64_t>(bottom, std::uint64_t{canvas.y} + canvas.height);
    return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(right - left),
            static_cast<std::uint32_t>(bottom - top)};
}

}  // namespace

std::vector<core::RectF> effect_region_canvas_bounds(const annotation::AnnotationObject& object) {
    std::vector<core::RectF> out;
    if (!object.effect_regions || !object.effect_regions->regions) return out;
    for (const auto& r : *object.effect_regions->regions) {
        if (object.rotation == 0.0f) {
            out.push_back({r.x, r.y, r.width, r.height});
            continue;
        }
        out.push_back(rotated_region_bounds(object, r));
    }
    return out;
}

core::Result<std::shared_ptr<const std::vector<ImagePiece>>> compose_smart_effect(
    const annotation::AnnotationObject& object, const SceneSource& source, const Scene& scene) {
    using annotation::Tool;
    if (!object.effect_regions || !object.effect_regions->regions || !annotation::annotation_is_valid(object) ||
        (object.tool != Tool::Mosaic && object.tool != Tool::Blur))
        return fail("复合效果几何或参数无效");
    // A failure already recorded in the scene ends the work here, as an internal error rather than
    // bad input.
    if (const auto failure = scene.first_failure()) return render_error(core::ErrorKind::internal, *failure);
    const bool blur = object.tool == Tool::Blur;
    const std::uint32_t block = effect_block_size(object.style.block_size);
    const std::uint32_t radius = effect_blur_radius(block);
    const auto alpha = round_to_byte(object.style.opacity * 255.0f);
    const PixelRect& canvas = source.canvas;
    const auto bounds = effect_region_canvas_bounds(object);

    // The key is row then column, so the pieces come out row by row from the top, left to right in
    // each.
    std::map<std::pair<std::uint32_t, std::uint32_t>, Chunk> chunks;
    std::uint64_t work = 0;
    for (std::size_t q = 0; q < bounds.size(); ++q) {
        const auto clipped = clip_out(bounds[q], canvas);
        if (!clipped) continue;
        work += clipped->area();
        if (work > kWorkBudget) return fail("复合效果区域覆盖工作量过大");
        // The last pixel is at y + height - 1; without the - 1 a region ending at 256 would also
        // visit chunk 1, where the intersection is empty and the call fails.
        for (std::uint32_t j = clipped->y / kChunk; j <= (clipped->y + clipped->height - 1) / kChunk; ++j)
            for (std::uint32_t i = clipped->x / kChunk; i <= (clipped->x + clipped->width - 1) / kChunk; ++i) {
                const std::uint64_t cx = std::uint64_t{kChunk} * i, cy = std::uint64_t{kChunk} * j;
                const PixelRect cell{static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy),
                                     static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, canvas.x + canvas.width - cx)),
                                     static_cast<std::uint32_t>(std::min<std::uint64_t>(kChunk, canvas.y + canvas.height - cy))};
                const auto meet = core::intersect(cell, *clipped);
                if (!meet) return fail("复合效果分块没有交集");
                auto [slot, inserted] = chunks.try_emplace({j, i}, Chunk{{}, *meet});
                if (!inserted) slot->second.unite = unite_pixel_rects(slot->second.unite, *meet);
                slot->second.regions.push_back(q);
                if (chunks.size() > kMaxChunks) return fail("复合效果分块数量过大");
            }
    }
    std::uint64_t output = 0;
    // Output can far exceed the work counted above: 1-pixel parts in opposite corners of a chunk
    // are 2 units of work but 65,536 output pixels.
    for (const auto& [key, chunk] : chunks) output += chunk.unite.area();
    if (output > kComposePixelBudget) return fail("复合效果超过3200万输出像素预算");

    auto tiles = std::make_shared<std::vector<ImagePiece>>();
    const auto regions = *object.effect_regions->regions;
    for (const auto& [key, chunk] : chunks) {
        const PixelRect& u = chunk.unite;
        const PixelRect sample_rect = source_rect(u, blur, block, radius, canvas);
        BgraImage sample = compose_tile_canvas(source.tile_set(), sample_rect);
        BRIVANTA_TRY_VOID(paint_scene_into_image(scene, sample, sample_rect));
        // Both unite and the bounds of a rotated region hold pixels outside the regions, so
        // coverage is decided per pixel.
        std::vector<std::uint8_t> covered(static_cast<std::size_t>(u.area()), 0);
        for (const std::size_t q : chunk.regions) {
            const auto part = clip_out(bounds[q], u);
            if (!part) continue;
            const auto& r = regions[q];
            for (std::uint32_t y = part->y; y < part->y + part->height; ++y)
                for (std::uint32_t x = part->x; x < part->x + part->width; ++x) {
                    auto& byte = covered[static_cast<std::size_t>(y - u.y) * u.width + (x - u.x)];
                    if (byte) continue;
                    // The pixel centre is turned back into the object's unrotated space, where the
                    // region is axis-aligned; its edges count as inside.
                    const auto p = annotation::annotation_unrotate_point(
                        object, {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                    byte = p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
                }
        }
        // Blur and mosaic cells both come from the per-pixel effect over the sample; only
        // covered pixels keep it, with the object's alpha.
        const auto kind = blur ? EffectKind::Blur : EffectKind::Mosaic;
        BRIVANTA_TRY(BgraImage image, build_effect_image(kind, std::move(sample), sample_rect, u,
                                                                           block, covered));
        // Starting at 3 in steps of 4 visits just the alpha bytes; a zero alpha stays zero.
        for (std::size_t i = 3; i < image.pixels.size(); i += 4)
            if (image.pixels[i]) image.pixels[i] = alpha;
        tiles->push_back({u, std::make_shared<const BgraImage>(std::move(image))});
    }
    return std::shared_ptr<const std::vector<ImagePiece>>(std::move(tiles));
}

}  // namespace brivanta::render
