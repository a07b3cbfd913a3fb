/*
 * Turns a local-fill object into image tiles of filled pixels. Each region, or the stroke when the
 * object has no region list, runs through the same steps on its own work rectangle: clip to the
 * canvas, rasterize a mask, compose the source, paint the scene over it, run compute_local_fill
 * and cut the masked pixels into tiles. Each area starts from a fresh composition, so one region
 * does not see another's fill. A refusal in any area returns an error in place of the tiles
 * gathered so far.
 */
#include "render/local_fill_scene.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"
#include "render/scene_paint.hpp"
#include "render/scene_shapes.hpp"

namespace brivanta::render {

namespace {

constexpr std::uint32_t kTileSide = 2048;
// Passed to compute_local_fill and used again when the tiles are cut, so both agree on which
// pixels are masked. A stroke's faint rim counts from a coverage of 9 out of 255.
constexpr std::uint8_t kMaskThreshold = 8;

core::Error fail(const std::string& zh) { return render_error(core::ErrorKind::bad_input, zh); }
core::Error out_of_memory() { return fail("局部填充内存不足，草稿已保留"); }

// The canvas pixels within `margin` of `bounds`, or none.
std::optional<PixelRect> work_rect(const core::RectF& bounds, float margin, const PixelRect& canvas) {
    // Doubles hold every canvas coordinate exactly, where floats begin to skip integers past 2^24.
    // A NaN bound survives max and min and then fails the comparisons below, so it yields none and
    // never reaches the integer casts.
    const double left = std::max(std::floor(static_cast<double>(bounds.x) - margin), static_cast<double>(canvas.x));
    const double right = std::min(std::ceil(static_cast<double>(bounds.x) + bounds.width + margin),
                                  static_cast<double>(canvas.x) + canvas.width);
    const double top = std::max(std::floor(static_cast<double>(bounds.y) - margin), static_cast<double>(canvas.y));
    const double bottom = std::min(std::ceil(static_cast<double>(bounds.y) + bounds.height + margin),
                                   static_cast<double>(canvas.y) + canvas.height);
    if (!(left < right) || !(top < bottom)) return std::nullopt;
    return PixelRect{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                     static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

struct Area {
    std::optional<annotation::RegionRect> rect;  // none: the stroke
};

void rasterize_rect_mask(const annotation::AnnotationObject& object, const annotation::RegionRect& r,
                         const PixelRect& work, std::vector<std::uint8_t>& mask) {
    for (std::uint32_t y = 0; y < work.height; ++y)
        for (std::uint32_t x = 0; x < work.width; ++x) {
            // Turns the pixel's centre back by the object's rotation and tests it against the
            // unrotated rectangle. The right and bottom sides are exclusive: without rotation, a
            // rectangle 10 wide at x = 5 covers columns 5 to 14.
            const auto p = annotation::annotation_unrotate_point(
                object, {static_cast<float>(work.x + x) + 0.5f, static_cast<float>(work.y + y) + 0.5f});
            if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height)
                mask[static_cast<std::size_t>(y) * work.width + x] = 255;
        }
}

void rasterize_stroke_mask(const annotation::AnnotationObject& object, const PixelRect& work,
                           std::vector<std::uint8_t>& mask) {
    std::vector<vector::LineSegment> segments;
    // One point becomes a zero-length segment, so a one-point stroke still has something to
    // rasterize.
    if (object.points.size() == 1) {
        segments.push_back({object.points[0].x, object.points[0].y, object.points[0].x, object.points[0].y});
    } else {
        segments = vector::flatten_vector_path(annotation::annotation_rotated_path(object));
    }
    const auto coverage = rasterize_segments_coverage(segments, object.style.width, false, work);
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = std::max(mask[i], coverage.bytes[i]);
}

}  // namespace

core::Result<LocalFillPassResult> local_fill_scene_pass(const annotation::AnnotationObject& object,
                                                        const SceneSource& source, const Scene& scene) {
    if (object.tool != annotation::Tool::LocalFill || !annotation::annotation_is_valid(object) ||
        !std::isfinite(object.rotation))
        return fail("局部填充意图无效");
    if (!scene.failure_messages.empty()) {
        std::string joined;
        for (const auto& message : scene.failure_messages) joined += (joined.empty() ? "" : ";") + message;
        return fail(joined);
    }
    std::vector<Area> areas;
    if (object.fill_geometry.regions) {
        for (const auto& r : *object.fill_geometry.regions) areas.push_back({r});
    } else {
        areas.push_back({std::nullopt});
    }
    LocalFillFilled result;
    std::vector<ImagePiece> tiles;
    std::uint64_t tile_pixels = 0;
    for (const Area& area : areas) {
        core::RectF bounds;
        // Leaves room for background samples: the ring has radius 2, so a rectangle needs two
        // pixels around it. A stroke adds half its width to get from the path to its edge, and a
        // further pixel for the anti-aliased rim, so width 10 gives 3 + 5 = 8.
        float margin = 2.0f;
        if (area.rect) {
            const auto& r = *area.rect;
            bounds = rotated_region_bounds(object, r);
        } else {
            const auto path_bounds = vector::vector_path_bounds(annotation::annotation_rotated_path(object));
            const auto rotated = annotation::annotation_rotated_bounds(object);
            bounds = path_bounds.value_or(core::RectF{rotated.x, rotated.y, rotated.width, rotated.height});
            margin = 3.0f + object.style.width / 2.0f;
        }
        const auto work = work_rect(bounds, margin, source.canvas);
        if (!work) continue;
        // Checked before the buffers are allocated, as each work pixel takes one byte of mask and
        // four of composition.
        if (work->width >= 65'536 || work->height >= 65'536 || work->area() > kComposePixelBudget)
            return fail("局部填充超过3200万像素/65535单边预算，草稿已保留");
        std::vector<std::uint8_t> mask;
        BgraImage base;
        try {
            mask.assign(static_cast<std::size_t>(work->area()), 0);
            base = compose_tile_canvas(source.tile_set(), *work);
        } catch (const std::bad_alloc&) {
            return out_of_memory();
        }
        if (area.rect) {
            rasterize_rect_mask(object, *area.rect, *work, mask);
        } else {
            rasterize_stroke_mask(object, *work, mask);
        }
        // Must come before the fill, so that the ring samples the picture with the scene's layers
        // on it and not the bare source.
        BRIVANTA_TRY_VOID(paint_scene_into_image(scene, base, *work));
        BRIVANTA_TRY(const LocalFillReport report,
                     compute_local_fill({base.pixels, work->width, work->height,
                                                     static_cast<std::size_t>(work->width) * 4, mask, work->width, 2,
                                                     kMaskThreshold}));
        // A partly filled area is refused as a whole. A work rectangle masked from edge to edge
        // reports 0 filled and ends here too, while an empty mask gives 0 on both sides and is
        // skipped by the next line.
        if (report.masked != report.filled) return fail("周围没有足够的背景颜色，填充未提交；可以取消或调整范围后重试");
        if (report.masked == 0) continue;
        if (result.hole_total > std::numeric_limits<std::uint32_t>::max() - report.masked) return fail("填充孔计数溢出");
        if (result.filled_total > std::numeric_limits<std::uint32_t>::max() - report.filled) return fail("填充像素计数溢出");
        result.hole_total += report.masked;
        result.filled_total += report.filled;
        // Tiles at the right and bottom take what is left: a work width of 5000 gives 2048, 2048
        // and 904.
        for (std::uint32_t ty = 0; ty < work->height; ty += kTileSide) {
            for (std::uint32_t tx = 0; tx < work->width; tx += kTileSide) {
                const std::uint32_t tw = std::min(kTileSide, work->width - tx), th = std::min(kTileSide, work->height - ty);
                bool any = false;
                for (std::uint32_t y = ty; y < ty + th && !any; ++y)
                    for (std::uint32_t x = tx; x < tx + tw && !any; ++x)
                        any = mask[static_cast<std::size_t>(y) * work->width + x] > kMaskThreshold;
                if (!any) continue;
                // Counts whole tile rectangles, not just masked pixels, and over all areas, so
                // regions that each fit the budget can still exceed it together.
                tile_pixels += std::uint64_t{tw} * th;
                if (tile_pixels > kComposePixelBudget) return fail("批量填充结果超过3200万像素预算，未提交");
                const PixelRect rect{work->x + tx, work->y + ty, tw, th};
                BgraImage tile = new_bgra_image(rect);
                for (std::uint32_t y = 0; y < th; ++y)
                    for (std::uint32_t x = 0; x < tw; ++x) {
                        const std::size_t at = static_cast<std::size_t>(ty + y) * work->width + tx + x;
                        if (mask[at] <= kMaskThreshold) continue;
                        std::copy_n(base.pixels.data() + at * 4, 4, tile.pixels.data() + (static_cast<std::size_t>(y) * tw + x) * 4);
                    }
                tiles.push_back({rect, std::make_shared<const BgraImage>(std::move(tile))});
            }
        }
        result.method = report.method;
    }
    // Reached when each area lay off the canvas or left its mask empty.
    if (tiles.empty()) return LocalFillPassResult{NothingToAdd{}};
    result.tiles = std::make_shared<const std::vector<ImagePiece>>(std::move(tiles));
    return LocalFillPassResult{std::move(result)};
}

}  // namespace brivanta::render
