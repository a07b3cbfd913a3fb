#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "render/scene.hpp"

// How a window keeps painting a scene cheap while one annotation changes: the layer list is split
// into a bottom band and a top band, each painted once and then replayed from its recording, and
// a live middle painted anew. Recordings belong to the painter; this module only plans.
namespace brivanta::render {

// The image a layer's pixels come from on screen (shared identity and pixel rectangle).
struct TextureKey {
    const void* image = nullptr;
    PixelRect rect;
    friend bool operator==(const TextureKey&, const TextureKey&) = default;
};

struct LayerPaintRecord {
    std::optional<TextureKey> texture;
    SceneLayer layer;
};
LayerPaintRecord new_layer_paint_record(std::optional<TextureKey> texture, SceneLayer layer);
// Equal texture keys (or none on both sides) and equal layers.
bool layer_records_equal(const LayerPaintRecord& a, const LayerPaintRecord& b);

// What must stay the same for recordings to be replayed: placement, scale and size of the view.
struct BandViewKey {
    float origin_x = 0;
    float origin_y = 0;
    float ratio = 1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const BandViewKey&, const BandViewKey&) = default;
};

// A recorded run of layers, owned by the recording's identity.
struct LayerBand {
    std::uint64_t owner = 0;
    std::vector<LayerPaintRecord> records;
};

struct LayerBandSlot {
    std::optional<LayerBand> current;
    std::optional<LayerBand> pending;  // recorded last frame, current once its recording is kept
};

struct LayerBandState {
    std::vector<LayerPaintRecord> layers;
    std::optional<BandViewKey> view_key;
    LayerBandSlot bottom;
    LayerBandSlot top;
    std::uint64_t generation = 0;
    bool disabled = false;  // band caching off: every layer live
};

struct BandStep {
    enum class Kind : std::uint8_t { none, reuse, record };
    Kind kind = Kind::none;
    std::uint64_t generation = 0;  // the owner of a new recording
    // A bottom recording that extends the band it replaces: that band's owner and length.
    std::optional<std::uint64_t> extends_owner;
    std::size_t extends_length = 0;
    std::size_t first = 0;  // the band's layers [first, end)
    std::size_t end = 0;
    friend bool operator==(const BandStep&, const BandStep&) = default;
};

struct LayerBandPlan {
    BandStep bottom;
    BandStep top;
    std::size_t live_first = 0;
    std::size_t live_end = 0;
};

// The slot's pending band becomes current when its owner is the one the painter still holds; a
// pending band of another owner, and a current band whose owner is no longer held, are dropped.
void drop_stale_layer_band(LayerBandSlot& slot, std::optional<std::uint64_t> held_owner);

// Plans one frame. `bottom_owner` and `top_owner` name the recordings the painter still holds.
// Recorded bands are stored as pending in the state.
LayerBandPlan plan_layer_bands(LayerBandState& state, std::vector<LayerPaintRecord> records, const BandViewKey& key,
                               std::optional<std::uint64_t> bottom_owner, std::optional<std::uint64_t> top_owner);

}  // namespace brivanta::render
