/*
 * Plans how a list of layers is split into a cached bottom band, layers painted live and a cached
 * top band. plan_layer_bands compares the new list with the one kept from the previous call, then
 * reuses, extends or records bands around the part that changed. A newly recorded band waits as
 * pending and becomes current on a later call, if the caller then names its owner as the one it
 * holds.
 */
#include "render/layer_bands.hpp"

#include <algorithm>

namespace brivanta::render {

namespace {

using Records = std::vector<LayerPaintRecord>;

// The caller must make sure that start + band.size() stays within the list; valid_length does so
// by checking the length first.
bool same_run(const Records& band, const Records& list, std::size_t start) {
    for (std::size_t n = 0; n < band.size(); ++n)
        if (!layer_records_equal(band[n], list[start + n])) return false;
    return true;
}

// The length of a current band that matches the list at its start (bottom) or end (top); 0 when
// the band is absent or does not match.
std::size_t valid_length(const LayerBandSlot& slot, const Records& list, bool at_end) {
    if (!slot.current) return 0;
    const std::size_t length = slot.current->records.size();
    if (length == 0 || length > list.size()) return 0;
    return same_run(slot.current->records, list, at_end ? list.size() - length : 0) ? length : 0;
}

// Takes a new generation number as the band's owner and copies the records from first up to, but
// not including, end. The current band is left alone, so an extending step can still refer to it.
BandStep record(LayerBandState& state, LayerBandSlot& slot, const Records& list, std::size_t first, std::size_t end) {
    BandStep step{BandStep::Kind::record, ++state.generation, std::nullopt, 0, first, end};
    slot.pending = LayerBand{step.generation, Records(list.begin() + static_cast<std::ptrdiff_t>(first),
                                                      list.begin() + static_cast<std::ptrdiff_t>(end))};
    return step;
}

}  // namespace

LayerPaintRecord new_layer_paint_record(std::optional<TextureKey> texture, SceneLayer layer) {
    return {texture, std::move(layer)};
}

bool layer_records_equal(const LayerPaintRecord& a, const LayerPaintRecord& b) {
    return a.texture == b.texture && scene_layer_equals(a.layer, b.layer);
}

void drop_stale_layer_band(LayerBandSlot& slot, std::optional<std::uint64_t> held_owner) {
    if (slot.pending) {
        // With current 5 and pending 7, holding 7 promotes the pending band, holding 5 drops it
        // and keeps the current one, and holding none clears both.
        if (held_owner && slot.pending->owner == *held_owner) slot.current = std::move(slot.pending);
        slot.pending.reset();
    }
    if (slot.current && (!held_owner || slot.current->owner != *held_owner)) slot.current.reset();
}

LayerBandPlan plan_layer_bands(LayerBandState& state, Records records, const BandViewKey& key,
                               std::optional<std::uint64_t> bottom_owner, std::optional<std::uint64_t> top_owner) {
    const std::size_t k = records.size();
    // Without bands the whole list is live.
    if (state.disabled) {
        state.bottom = {};
        state.top = {};
        state.layers.clear();
        return {{}, {}, 0, k};
    }
    const bool key_unchanged = state.view_key && *state.view_key == key;
    // A new view key makes bands and the remembered list useless; with that list empty, nothing
    // below counts as a changed middle.
    if (!key_unchanged) {
        state.bottom = {};
        state.top = {};
        state.layers.clear();
        state.view_key = key;
    }
    drop_stale_layer_band(state.bottom, bottom_owner);
    drop_stale_layer_band(state.top, top_owner);

    const Records old = std::exchange(state.layers, records);
    const std::size_t common = std::min(old.size(), k);
    std::size_t i = 0;
    while (i < common && layer_records_equal(old[i], records[i])) ++i;
    std::size_t w = 0;
    // Limiting the suffix to common - i keeps it from overlapping the prefix. From A B C D to A B
    // X D, i is 2 and w is 1: with no bands yet, the bottom records 0 to 2, the top 3 to 4, and X
    // stays live.
    if (i < common)
        while (w < common - i && layer_records_equal(old[old.size() - 1 - w], records[k - 1 - w])) ++w;

    const bool changed_middle = key_unchanged && i + w < k;
    // Without a changed middle the bottom takes everything but the topmost layer.
    std::size_t ab = changed_middle ? i : (k == 0 ? 0 : k - 1);
    const std::size_t p = valid_length(state.bottom, records, false);
    const std::size_t o = valid_length(state.top, records, true);
    const std::size_t top_start = k - o;

    LayerBandPlan plan;
    if (p == 0) {
        // The bottom must end where a still valid top band begins.
        if (o != 0) ab = std::min(ab, top_start);
        if (ab != 0) plan.bottom = record(state, state.bottom, records, 0, ab);
    } else if (p < ab && (o == 0 || top_start >= ab)) {
        plan.bottom = record(state, state.bottom, records, 0, ab);
        // The first p records are already in the current band, which the step names so that it can
        // be built upon.
        plan.bottom.extends_owner = state.bottom.current->owner;
        plan.bottom.extends_length = p;
    } else {
        plan.bottom = {BandStep::Kind::reuse, state.bottom.current->owner, std::nullopt, 0, 0, p};
        ab = p;
    }

    const std::size_t wanted = changed_middle ? std::max(k - w, ab) : ab;
    std::size_t live_end = k;
    // A valid top band is passed over if it would overlap the bottom, or if a changed middle
    // leaves a longer unchanged run to record.
    if (o != 0 && top_start >= ab && !(changed_middle && wanted < top_start)) {
        plan.top = {BandStep::Kind::reuse, state.top.current->owner, std::nullopt, 0, top_start, k};
        live_end = top_start;
    } else if (!((changed_middle && w == 0) || wanted == k)) {
        plan.top = record(state, state.top, records, wanted, k);
        live_end = wanted;
    }
    plan.live_first = ab;
    plan.live_end = std::max(live_end, ab);
    return plan;
}

}  // namespace brivanta::render
