#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/geometry.hpp"
#include "long_clip/long_clip_edit.hpp"

// What the clip editor keeps beside the committed clip of its document while a long image is
// cut and trimmed: the gesture in progress, the band and its anchor, the cuts shown in place and
// the switches. Window positions are device pixels.
namespace brivanta::long_clip {

using ClipBand = std::pair<std::uint32_t, std::uint32_t>;  // start < end, end exclusive

// The band as it was before a band gesture, for an abort to restore.
struct BandMemory {
    std::optional<ClipBand> band;
    std::optional<std::uint32_t> anchor;
    bool forward = false;
};

struct BandSelectGesture {
    core::PointF start;
    bool moved = false;
    std::uint32_t anchor = 0;
    BandMemory before;
};
struct BandEdgeGesture {
    core::PointF start;
    bool moved = false;
    std::uint32_t fixed = 0;
    BandMemory before;
};
struct ExpandedCutEdgeGesture {
    core::PointF start;
    bool moved = false;
    bool start_edge = true;
    std::size_t index = 0;
    ClipCut range;
    LongClip clip;                    // the shown clip at the start
    std::vector<ClipCut> expanded;    // the expanded cuts at the start
};
struct TrimEdgeGesture {
    core::PointF start;
    bool moved = false;
    ClipEdge edge = ClipEdge::lead;
    std::pair<std::uint32_t, std::uint32_t> kept_along;
    std::pair<std::uint32_t, std::uint32_t> cross;
    LongClip clip;
    std::vector<ClipCut> expanded;
};
struct PanGesture {
    core::PointF start;
    std::uint8_t button = 0;  // ui::MouseButton's value
    float offset_x = 0, offset_y = 0;
};
using LongClipGesture = std::variant<BandSelectGesture, BandEdgeGesture, ExpandedCutEdgeGesture, TrimEdgeGesture, PanGesture>;

inline constexpr std::uint8_t kNoClipPopup = 7;

struct LongClipEditState {
    std::optional<std::size_t> selected_cut;
    std::vector<ClipCut> expanded_cuts;
    std::vector<std::uint32_t> blank_snap_positions;
    // The clip as an edge drag edits it; shown instead of the committed one while present.
    std::optional<LongClip> pending_clip;
    std::optional<std::uint32_t> band_anchor;
    std::optional<LongClipGesture> gesture;
    // Moves whenever a gesture takes the pointer or ends: an auto-scroll loop of an earlier
    // gesture stops at its next tick.
    std::uint64_t gesture_generation = 0;
    std::optional<ClipBand> selected_band;
    bool band_forward = false;
    bool pointer_down = false;
    core::PointF pointer_position;
    bool snap_enabled = true;
    bool properties_open = false;
    bool trim_entry_active = false;
    bool space_held = false;
    bool alt_held = false;
    std::uint8_t open_popup = kNoClipPopup;
};

// The band between a fixed anchor and the moving position; none while they coincide.
void set_band_selection(LongClipEditState& state, std::uint32_t anchor, std::uint32_t current);
// After the clip changed: the expanded cuts it no longer holds are forgotten, and a selected
// cut past its cuts.
void forget_stale_cut_selection(LongClipEditState& state, const LongClip& clip);

// Whether a gesture other than a pan has moved past its start threshold.
bool clip_gesture_moved(const LongClipEditState& state);

}  // namespace brivanta::long_clip
