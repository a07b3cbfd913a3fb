#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"
#include "long_capture/editor/long_editor_view.hpp"
#include "long_clip/long_document.hpp"
#include "ui/render_image.hpp"

namespace brivanta::long_capture {

// The long editor never shows its image whole: it draws a pyramid of at most 512-pixel tiles,
// rendered on demand away from the UI thread, cached by content (so unchanged tiles survive an
// edit), drawn from a coarser cached level while a finer one is missing, and re-placed after an
// edit until the new geometry's tiles arrive.

struct TileId {
    std::uint64_t key = 0;  // the tile's content key
    std::uint8_t level = 0;
    std::int32_t column = 0;
    std::int32_t row = 0;
    friend bool operator==(const TileId&, const TileId&) = default;
};
struct TileIdHash {
    std::size_t operator()(const TileId& id) const {
        return static_cast<std::size_t>(id.key ^ (std::uint64_t{id.level} << 56) ^ (static_cast<std::uint64_t>(id.column) << 28) ^
                                        static_cast<std::uint64_t>(id.row));
    }
};

struct TileEntry {
    TileId id;
    image::PixelRect rect;  // image pixels
};

// Image pixels to device pixels: screen = zoom × image + origin.
struct TileTransform {
    float origin_x = 0, origin_y = 0, zoom = 1;
};

// The tiles of `level` over `area`, nearest `centre` first.
void collect_long_editor_tiles(const long_clip::LongDocument& snapshot, std::uint32_t level, const image::PixelRect& area,
                               core::PointF centre, std::vector<TileEntry>& out);

// A tile image drawn where a tile lay before an edit: `tile` (image pixels of the current
// document, possibly outside it) clipped to `visible`, the part that still exists.
struct StaleTile {
    ui::RenderImage image;
    core::RectF tile;
    core::RectF visible;
};

// Where to draw one frame's tiles, device pixels: coarse stand-ins first, exact tiles over them.
struct TilePaint {
    std::vector<std::pair<ui::RenderImage, core::Rect<std::int64_t>>> lower, upper;
};

class LongEditorTiles {
public:
    static constexpr std::size_t kMostInFlight = 4;

    // One frame's plan: the canvas's, the rail's and the prefetched tiles; answers the renders to
    // start now (nearest visible first, at most four running).
    std::vector<TileEntry> schedule(const LongEditor& editor);
    void rendered(const TileId& id, ui::RenderImage image);
    void failed(const TileId& id);

    const std::vector<TileEntry>& canvas_tiles() const { return canvas_tiles_; }
    const std::vector<TileEntry>& rail_tiles() const { return rail_tiles_; }
    const TileTransform& canvas_transform() const { return canvas_transform_; }
    const TileTransform& rail_transform() const { return rail_transform_; }
    const std::vector<StaleTile>& stale() const { return stale_; }
    std::size_t cached_count() const { return cache_.size(); }
    bool is_cached(const TileId& id) const { return cache_.contains(id); }
    std::size_t in_flight_count() const { return in_flight_.size(); }
    std::uint64_t tiles_rendered() const { return tiles_rendered_; }

    TilePaint paint(const long_clip::LongDocument& snapshot, const std::vector<TileEntry>& tiles,
                    const TileTransform& transform) const;

    // After an edit: the cached canvas tiles are re-placed for the new geometry, and failed tiles
    // may be asked for again. Undo, redo and revert drop the old places instead.
    void after_edit(const std::optional<LongEdit>& edit, bool horizontal);
    // Images no longer drawn, released at the next frame.
    std::vector<ui::RenderImage> take_retired();
    void finish();

private:
    struct Cached {
        ui::RenderImage image;
        std::uint64_t stamp = 0;
    };
    std::unordered_map<TileId, Cached, TileIdHash> cache_;
    std::unordered_set<TileId, TileIdHash> in_flight_;
    std::unordered_set<TileId, TileIdHash> failed_;
    std::vector<TileEntry> canvas_tiles_, rail_tiles_;
    TileTransform canvas_transform_, rail_transform_;
    std::vector<StaleTile> stale_;
    std::vector<ui::RenderImage> retired_;
    std::uint64_t frame_stamp_ = 0;
    std::uint64_t tiles_rendered_ = 0;
};

}  // namespace brivanta::long_capture
