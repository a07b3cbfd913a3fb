/*
 * Plans which tiles of a long image a frame needs, names the renders to start, caches what comes
 * back and works out where to draw it. A frame begins with schedule, which stores the canvas and
 * rail lists with their transforms; paint turns such a list into placed images, and results arrive
 * later through rendered or failed. After an edit, after_edit must run before the next schedule,
 * because it reads the canvas tiles of the old geometry. Images that leave the cache gather in
 * retired_ until take_retired empties it.
 */
#include "long_capture/editor/long_editor_tiles.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace brivanta::long_capture {
namespace {

// With the spare below, the cache may hold 48 images before schedule evicts, however few tiles a
// frame wants.
constexpr std::size_t kLeastKept = 40;
constexpr std::size_t kKeptSpare = 8;
constexpr std::uint32_t kAncestorSteps = 8;

// The image pixels between two float positions: starts floored, ends ceiled, within the image.
std::optional<image::PixelRect> image_area(float x0, float y0, float x1, float y1, std::uint32_t width, std::uint32_t height) {
    // The clamp must come before the cast, since converting a negative or too large float to an
    // unsigned integer is undefined.
    const auto clamp_to = [](float v, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::clamp(v, 0.0f, static_cast<float>(limit)));
    };
    const std::uint32_t left = clamp_to(std::floor(x0), width), right = clamp_to(std::ceil(x1), width);
    const std::uint32_t top = clamp_to(std::floor(y0), height), bottom = clamp_to(std::ceil(y1), height);
    // An area wholly outside the image clamps to equal edges, so callers get none instead of an
    // empty rectangle.
    if (left >= right || top >= bottom) return std::nullopt;
    return image::PixelRect{left, top, right - left, bottom - top};
}

// Rounds the edges and derives the size from them, so neighbouring tiles meet without a gap or
// overlap. At zoom 0.3 and origin 0, 512-pixel tiles at 0 and 512 cover 0 to 154 and 154 to 307:
// widths of 154 and 153.
core::Rect<std::int64_t> on_screen(const image::PixelRect& r, const TileTransform& t) {
    const auto at = [](float v) { return static_cast<std::int64_t>(std::lround(v)); };
    const std::int64_t left = at(t.zoom * static_cast<float>(r.x) + t.origin_x);
    const std::int64_t top = at(t.zoom * static_cast<float>(r.y) + t.origin_y);
    const std::int64_t right = at(t.zoom * static_cast<float>(r.x + r.width) + t.origin_x);
    const std::int64_t bottom = at(t.zoom * static_cast<float>(r.y + r.height) + t.origin_y);
    return {left, top, right - left, bottom - top};
}

}  // namespace

void collect_long_editor_tiles(const long_clip::LongDocument& snapshot, std::uint32_t level, const image::PixelRect& area,
                               core::PointF centre, std::vector<TileEntry>& out) {
    // The list may already hold tiles, as schedule's prefetch list does for its second band; the
    // sort below must touch only those added here.
    const std::size_t first = out.size();
    const TileRange range = tile_range_for_rect(level, area);
    for (std::uint32_t row = range.first_row; row < range.row_end; ++row)
        for (std::uint32_t column = range.first_column; column < range.column_end; ++column)
            if (const auto rect = tile_rect(level, column, row, snapshot.width, snapshot.height))
                out.push_back({{tile_content_key(snapshot.strips, *rect), static_cast<std::uint8_t>(level),
                                static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)},
                               *rect});
    const auto distance = [centre](const TileEntry& e) {
        const float dx = static_cast<float>(e.rect.x) + static_cast<float>(e.rect.width) / 2 - centre.x;
        const float dy = static_cast<float>(e.rect.y) + static_cast<float>(e.rect.height) / 2 - centre.y;
        return dx * dx + dy * dy;
    };
    // Equally distant tiles keep their row and column order, so their priority stays the same from
    // call to call.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [&](const TileEntry& a, const TileEntry& b) { return distance(a) < distance(b); });
}

// Builds the canvas, rail and prefetch lists, merges them in that priority, stamps the tiles
// already cached and fills the free render slots from the rest. An id returned here occupies its
// slot until rendered or failed is called for it.
std::vector<TileEntry> LongEditorTiles::schedule(const LongEditor& editor) {
    ++frame_stamp_;
    const long_clip::LongDocument& doc = *editor.snapshot();
    const LongEditorLayout& l = editor.layout();
    const EditorViewport& v = editor.viewport();
    const bool h = doc.horizontal;
    const float z = v.zoom();
    const auto fx = [](std::uint32_t a) { return static_cast<float>(a); };

    // The canvas: what is visible.
    std::vector<TileEntry> canvas;
    const std::uint32_t level = tile_level_for_zoom(z);
    // Inverts the tile transform at the canvas edges. With the canvas from 0 to 800, origin -100
    // and zoom 0.5, image pixels 200 to 1800 are visible.
    const auto visible = image_area((fx(l.canvas.x) - v.origin_x()) / z, (fx(l.canvas.y) - v.origin_y()) / z,
                                    (fx(l.canvas.x + l.canvas.width) - v.origin_x()) / z,
                                    (fx(l.canvas.y + l.canvas.height) - v.origin_y()) / z, doc.width, doc.height);
    core::PointF centre{};
    if (visible) {
        centre = {fx(visible->x) + fx(visible->width) / 2, fx(visible->y) + fx(visible->height) / 2};
        collect_long_editor_tiles(doc, level, *visible, centre, canvas);
    }
    // The rail: the whole cross extent at the rail's scale, centred across it.
    const std::uint32_t along = h ? doc.width : doc.height, cross = h ? doc.height : doc.width;
    const float canvas_start = fx(h ? l.canvas.x : l.canvas.y), canvas_length = fx(h ? l.canvas.width : l.canvas.height);
    const float along_origin = h ? v.origin_x() : v.origin_y();
    const float rail_along = fx(h ? l.rail_inner.width : l.rail_inner.height);
    const float rail_cross = fx(h ? l.rail_inner.height : l.rail_inner.width);
    // The mapping works along the document's axis, so width and height were swapped above for a
    // horizontal one. The last two arguments are the canvas's start and length in image pixels.
    const RailMapping m = rail_mapping(along, cross, rail_along, rail_cross, (canvas_start - along_origin) / z, canvas_length / z);
    const float rail_along_origin = fx(h ? l.rail_inner.x : l.rail_inner.y) - m.content_offset;
    const float rail_cross_origin = fx(h ? l.rail_inner.y : l.rail_inner.x) + std::max(rail_cross - fx(cross) * m.rail_scale, 0.0f) / 2;
    rail_transform_ = h ? TileTransform{rail_along_origin, rail_cross_origin, m.rail_scale}
                        : TileTransform{rail_cross_origin, rail_along_origin, m.rail_scale};
    std::vector<TileEntry> rail;
    // Converts the rail's scroll offset back to image pixels: offset 300, scale 0.1 and a rail 600
    // long show pixels 3000 to 9000.
    const float shown0 = m.content_offset / m.rail_scale, shown1 = (m.content_offset + rail_along) / m.rail_scale;
    if (const auto shown = h ? image_area(shown0, 0, shown1, fx(doc.height), doc.width, doc.height)
                             : image_area(0, shown0, fx(doc.width), shown1, doc.width, doc.height))
        collect_long_editor_tiles(doc, tile_level_for_zoom(m.rail_scale), *shown,
                                  {fx(shown->x) + fx(shown->width) / 2, fx(shown->y) + fx(shown->height) / 2}, rail);
    // Half a screen before and after the visible part, at the canvas's level.
    std::vector<TileEntry> prefetch;
    if (visible) {
        const float vs = fx(h ? visible->x : visible->y), ve = vs + fx(h ? visible->width : visible->height);
        const float half = (ve - vs) / 2;
        // For a visible stretch of 1000 to 3000 the bands are 0 to 1000 and 3000 to 4000. At the
        // image's ends image_area shortens a band or drops it.
        for (const auto& [a, b] : {std::pair{vs - half, vs}, std::pair{ve, ve + half}}) {
            const auto band = h ? image_area(a, fx(visible->y), b, fx(visible->y + visible->height), doc.width, doc.height)
                                : image_area(fx(visible->x), a, fx(visible->x + visible->width), b, doc.width, doc.height);
            if (band) collect_long_editor_tiles(doc, level, *band, centre, prefetch);
        }
    }
    // A tile crossing the visible edge is in both the canvas and a prefetch list. Its first
    // appearance counts, so it keeps the higher priority.
    std::vector<TileEntry> wanted;
    std::unordered_set<TileId, TileIdHash> seen;
    for (const auto* list : {&canvas, &rail, &prefetch})
        for (const TileEntry& e : *list)
            if (seen.insert(e.id).second) wanted.push_back(e);

    std::vector<TileEntry> start;
    for (const TileEntry& e : wanted) {
        if (auto it = cache_.find(e.id); it != cache_.end()) {
            it->second.stamp = frame_stamp_;
            continue;
        }
        // This continues rather than breaks when the slots are full, because cached tiles further
        // down the list still need their stamp to survive eviction.
        if (in_flight_.size() >= kMostInFlight || in_flight_.contains(e.id) || failed_.contains(e.id)) continue;
        in_flight_.insert(e.id);
        start.push_back(e);
    }
    // Stale places go once each canvas tile is cached or has failed. Counting failures matters,
    // since a failed tile is not requested again before the next edit and would otherwise keep
    // them on screen.
    if (!stale_.empty() && std::ranges::all_of(canvas, [&](const TileEntry& e) { return cache_.contains(e.id) || failed_.contains(e.id); }))
        stale_.clear();
    if (stale_.empty()) {
        // The limit exceeds the number of wanted tiles, and those found cached carry the newest
        // stamp, so eviction takes older ones first. With 60 wanted, 68 are kept; a cache of 70
        // loses its two oldest.
        const std::size_t kept = std::max(kLeastKept, wanted.size()) + kKeptSpare;
        if (cache_.size() > kept) {
            std::vector<std::pair<std::uint64_t, TileId>> by_age;
            by_age.reserve(cache_.size());
            for (const auto& [id, c] : cache_) by_age.emplace_back(c.stamp, id);
            std::ranges::sort(by_age, [](const auto& a, const auto& b) { return a.first < b.first; });
            for (std::size_t i = 0; i + kept < by_age.size(); ++i) {
                auto it = cache_.find(by_age[i].second);
                retired_.push_back(std::move(it->second.image));
                cache_.erase(it);
            }
        }
    }
    canvas_tiles_ = std::move(canvas);
    canvas_transform_ = {v.origin_x(), v.origin_y(), z};
    rail_tiles_ = std::move(rail);
    return start;
}

// Accepts a result even if the current frame no longer wants it; the fresh stamp merely delays its
// eviction. An image already held under the id is retired before being overwritten.
void LongEditorTiles::rendered(const TileId& id, ui::RenderImage image) {
    in_flight_.erase(id);
    if (tiles_rendered_ < UINT64_MAX) ++tiles_rendered_;
    auto& slot = cache_[id];
    if (!slot.image.is_empty()) retired_.push_back(std::move(slot.image));
    slot = {std::move(image), frame_stamp_};
}

void LongEditorTiles::failed(const TileId& id) {
    in_flight_.erase(id);
    failed_.insert(id);
}

// Places exact tiles in upper and, for each missing one, looks through coarser levels for the
// nearest cached ancestor to put in lower. The snapshot must be the document the tiles were
// collected from, because ancestor ids include a content key computed from its strips.
TilePaint LongEditorTiles::paint(const long_clip::LongDocument& snapshot, const std::vector<TileEntry>& tiles,
                                 const TileTransform& transform) const {
    TilePaint out;
    std::unordered_set<TileId, TileIdHash> drawn;
    for (const TileEntry& e : tiles) {
        if (auto it = cache_.find(e.id); it != cache_.end()) {
            out.upper.emplace_back(it->second.image, on_screen(e.rect, transform));
            continue;
        }
        // Each step halves the column and row: column 5, row 3 looks for 2, 1 one level up, then
        // 1, 0. The 255 bound keeps the level within its byte in TileId.
        for (std::uint32_t t = 1; t <= kAncestorSteps && e.id.level + t <= 255; ++t) {
            const auto column = static_cast<std::uint32_t>(e.id.column) >> t, row = static_cast<std::uint32_t>(e.id.row) >> t;
            const auto rect = tile_rect(e.id.level + t, column, row, snapshot.width, snapshot.height);
            if (!rect) break;
            const TileId up{tile_content_key(snapshot.strips, *rect), static_cast<std::uint8_t>(e.id.level + t),
                            static_cast<std::int32_t>(column), static_cast<std::int32_t>(row)};
            if (auto it = cache_.find(up); it != cache_.end()) {
                // Up to four neighbours share a parent and more share a higher ancestor; the set
                // places each one once, over its whole rectangle.
                if (drawn.insert(up).second) out.lower.emplace_back(it->second.image, on_screen(*rect, transform));
                break;
            }
        }
    }
    return out;
}

void LongEditorTiles::after_edit(const std::optional<LongEdit>& edit, bool horizontal) {
    failed_.clear();
    stale_.clear();
    if (!edit) return;
    const auto f = [](std::uint32_t v) { return static_cast<float>(v); };
    for (const TileEntry& e : canvas_tiles_) {
        auto it = cache_.find(e.id);
        if (it == cache_.end()) continue;
        const core::RectF tile{f(e.rect.x), f(e.rect.y), f(e.rect.width), f(e.rect.height)};
        if (const auto* crop = std::get_if<image::PixelRect>(&*edit)) {
            // Only the part inside the crop survives, moved by the crop's corner. With a crop
            // starting at x 100, a tile covering 0 to 512 moves to -100 and shows 0 to 412, if the
            // crop reaches that far.
            if (const auto kept = core::intersect(e.rect, *crop)) {
                const float dx = f(crop->x), dy = f(crop->y);
                stale_.push_back({it->second.image, {tile.x - dx, tile.y - dy, tile.width, tile.height},
                                  {f(kept->x) - dx, f(kept->y) - dy, f(kept->width), f(kept->height)}});
            }
            continue;
        }
        const auto [start, end] = std::get<std::pair<std::uint32_t, std::uint32_t>>(*edit);
        const std::uint32_t a = horizontal ? e.rect.x : e.rect.y, b = a + (horizontal ? e.rect.width : e.rect.height);
        const float n = f(end - start);
        // A removed band splits a tile into the part before it, which stays, and the part after
        // it, which moves back by the band's length. Removing 200 to 300 from a tile covering 0 to
        // 512 leaves 0 to 200 in place and puts 300 to 512 at 200 to 412. A part the tile lacks
        // has from >= to and is skipped.
        for (const auto& [from, to, shift] : {std::tuple{a, std::min(b, start), 0.0f}, std::tuple{std::max(a, end), b, -n}}) {
            if (from >= to) continue;
            core::RectF moved = tile, piece = tile;
            if (horizontal) {
                moved.x += shift;
                piece.x = f(from) + shift;
                piece.width = f(to - from);
            } else {
                moved.y += shift;
                piece.y = f(from) + shift;
                piece.height = f(to - from);
            }
            stale_.push_back({it->second.image, moved, piece});
        }
    }
}

std::vector<ui::RenderImage> LongEditorTiles::take_retired() { return std::exchange(retired_, {}); }

// Moves the cached images to retired_, so take_retired has to be called once more afterwards to
// hand them over.
void LongEditorTiles::finish() {
    stale_.clear();
    canvas_tiles_.clear();
    rail_tiles_.clear();
    rail_transform_.zoom = 1;
    for (auto& [id, c] : cache_) retired_.push_back(std::move(c.image));
    cache_.clear();
}

}  // namespace brivanta::long_capture
