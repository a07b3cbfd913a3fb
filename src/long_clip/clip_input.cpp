/*
 * Turns presses, moves and releases in the clip editor into band selections, edge drags and pans.
 * A press picks one gesture and stores it with the state it began from. Band and edge drags work
 * out each result afresh from that stored start, and edge drags show theirs through the pending
 * clip. The release hands the pending clip to the command layer, while an abort puts the stored
 * band or expanded cuts back. Code that changes the shown clip takes the old projection first and
 * uses it afterwards to re-anchor the view, so that order must be kept.
 */
#include "long_clip/clip_input.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "long_clip/blank_snap.hpp"
#include "long_clip/long_clip_commands.hpp"

namespace brivanta::long_clip {
namespace {

float along(bool horizontal, core::PointF p) { return horizontal ? p.x : p.y; }
float cross(bool horizontal, core::PointF p) { return horizontal ? p.y : p.x; }

std::uint32_t along_length(const LongClip& c) { return c.horizontal ? c.original_width : c.original_height; }
std::uint32_t cross_length(const LongClip& c) { return c.horizontal ? c.original_height : c.original_width; }

// The inverse of along and cross: puts the two values back into x and y for the clip's direction.
core::PointF original_point(bool horizontal, float along_value, float cross_value) {
    return horizontal ? core::PointF{along_value, cross_value} : core::PointF{cross_value, along_value};
}

// The pointer's along position in original pixels, snapped to a blank gap unless Alt is held or
// snapping is off, else rounded.
std::uint32_t snapped_along(const LongClipView& view, core::PointF original, bool alt) {
    // Needs a shown clip, since the pointer is used without a test; both callers get here only
    // after finding a projection.
    const LongClip* clip = shown_clip(view);
    const double v = std::clamp<double>(along(clip->horizontal, original), 0, along_length(*clip));
    if (view.state.snap_enabled && !alt) {
        // Eight logical pixels expressed in original pixels: at scale 1.5 and zoom 0.5 the reach
        // is 24, so snapping feels the same on screen at every zoom.
        const double tolerance = 8.0 * view.window.scale / view.viewport.zoom;
        if (auto snapped = snap_to_blank_position(view.state.blank_snap_positions, v, tolerance)) return *snapped;
    }
    return static_cast<std::uint32_t>(std::lround(std::max(v, 0.0)));
}

// A trim is no separate record but the cut that touches the image's end; looking only at the front
// and back relies on the cuts being in order.
std::optional<ClipCut> edge_trim(const LongClip& c, ClipEdge edge) {
    if (c.cuts.empty()) return std::nullopt;
    if (edge == ClipEdge::lead && c.cuts.front().first == 0) return c.cuts.front();
    if (edge == ClipEdge::trail && c.cuts.back().second == along_length(c)) return c.cuts.back();
    return std::nullopt;
}

void add_expanded(LongClipEditState& state, const ClipCut& cut) {
    if (std::ranges::find(state.expanded_cuts, cut) == state.expanded_cuts.end()) state.expanded_cuts.push_back(cut);
}

BandMemory band_memory(const LongClipEditState& s) { return {s.selected_band, s.band_anchor, s.band_forward}; }

void restore_band(LongClipEditState& s, const BandMemory& m) {
    s.selected_band = m.band;
    s.band_anchor = m.anchor;
    s.band_forward = m.forward;
}

// One drag step, shared by moves, the release and auto-scroll. It needs a gesture in the state. A
// pan is always measured from its starting offset, so steps don't add up rounding errors.
void drag_update(LongClipView& view, core::PointF position, bool alt) {
    LongClipEditState& s = view.state;
    if (auto* pan = std::get_if<PanGesture>(&*s.gesture)) {
        view.viewport.offset_x = pan->offset_x + (position.x - pan->start.x);
        view.viewport.offset_y = pan->offset_y + (position.y - pan->start.y);
        view.viewport.fitted = false;
        return;
    }
    const bool moved = std::visit(
        [&](auto& g) {
            if constexpr (requires { g.moved; }) {
                // Until the pointer is three logical pixels from the start, nothing changes and a
                // click stays a click. Once set, moved stays set, so coming back close to the
                // start still updates the drag.
                if (!g.moved && std::hypot(position.x - g.start.x, position.y - g.start.y) < 3 * view.window.scale) return false;
                g.moved = true;
            }
            return true;
        },
        *s.gesture);
    if (!moved) return;
    // Taken before the clip is edited below; the re-anchoring at the end needs the projection the
    // pointer position was read in.
    const auto before = shown_projection(view);
    const auto o = clip_window_to_original_point(view, position.x, position.y);
    if (!before || !o) return;
    const std::uint32_t q = snapped_along(view, *o, alt);
    if (auto* g = std::get_if<BandSelectGesture>(&*s.gesture)) {
        set_band_selection(s, g->anchor, q);
    } else if (auto* e = std::get_if<BandEdgeGesture>(&*s.gesture)) {
        set_band_selection(s, e->fixed, q);
    } else if (auto* x = std::get_if<ExpandedCutEdgeGesture>(&*s.gesture)) {
        // The dragged edge stops at the opposite one: with a range of 100–200, pulling the start
        // to 250 gives 200–200, not a reversed range.
        const ClipCut range = x->start_edge ? ClipCut{std::min(q, x->range.second), x->range.second}
                                            : ClipCut{x->range.first, std::max(q, x->range.first)};
        // Starts from the clip saved at the press, not from the last step's result, so dragging
        // back also gives back what an earlier step removed.
        LongClip edited = x->clip;
        if (!adjust_long_clip_cut(edited, x->index, range.first, range.second)) return;
        // The saved list is pruned against the edited clip, then the cuts that overlap the new
        // range are added, because the changed cut no longer matches its old entry.
        s.expanded_cuts = x->expanded;
        forget_stale_cut_selection(s, edited);
        for (const ClipCut& cut : edited.cuts)
            if (cut_overlaps_range(cut, range)) add_expanded(s, cut);
        s.pending_clip = std::move(edited);
    } else if (auto* t = std::get_if<TrimEdgeGesture>(&*s.gesture)) {
        auto [ks, ke] = t->kept_along;
        auto [cs, ce] = t->cross;
        const std::uint32_t length = along_length(t->clip);
        // At least one pixel is kept: with 0–500 kept, dragging the lead edge to 600 stops at 499.
        // The trail edge likewise stops one past the start, within the image length.
        if (t->edge == ClipEdge::lead) ks = ke == 0 ? 0 : std::min(q, ke - 1);
        else if (t->edge == ClipEdge::trail) ke = std::min(length, std::max(q, ks + 1));
        else {
            // Cross edges are only rounded; blank gaps are positions along the clip and don't
            // apply here.
            const auto r = static_cast<std::uint32_t>(std::lround(std::max(cross(t->clip.horizontal, *o), 0.0f)));
            std::tie(cs, ce) = move_cross_trim_edge(cs, ce, t->edge, r, cross_length(t->clip));
        }
        LongClip edited = t->clip;
        if (!set_long_clip_trims(edited, ks, ke, cs, ce)) return;
        s.expanded_cuts = t->expanded;
        forget_stale_cut_selection(s, edited);
        // Only lead and trail trims are cuts that can be shown in place; the cross trims are a
        // plain range in the clip.
        if (auto trim = edge_trim(edited, t->edge); trim && (t->edge == ClipEdge::lead || t->edge == ClipEdge::trail))
            add_expanded(s, *trim);
        s.pending_clip = std::move(edited);
    }
    keep_clip_anchor(view, *before, o->x, o->y);
}

ClipInputOutcome started() { return {true, true, false, true}; }

}  // namespace

bool clip_mode_active(const LongClipView& view) {
    return !view.state.trim_entry_active && view.editor.document.long_clip.has_value();
}

// The tests run by priority: pan, band edge, edge of an expanded cut, trim edge, new band, and a
// left-button pan for what remains. An empty outcome means the press was not taken, and the state
// is then unchanged.
ClipInputOutcome clip_pointer_down(LongClipView& view, const ClipPointer& pointer) {
    LongClipEditState& s = view.state;
    // While a trim entry is active the press is swallowed without starting a gesture.
    if (s.trim_entry_active) return {true};
    if (!clip_mode_active(view)) return {};
    const core::PointF p = pointer.position;
    const ClipViewport& v = view.viewport;
    if (pointer.button == ClipButton::middle || (pointer.button == ClipButton::left && s.space_held)) {
        s.gesture = PanGesture{p, static_cast<std::uint8_t>(pointer.button), v.offset_x, v.offset_y};
        s.pointer_down = true;
        s.pointer_position = p;
        ++s.gesture_generation;
        return started();
    }
    if (pointer.button != ClipButton::left) return {};
    const auto before = shown_projection(view);
    const auto o = clip_window_to_original_point(view, p.x, p.y);
    if (!before || !o) return {};
    // A copy, because the gesture keeps it as its starting clip while the shown one changes.
    const LongClip clip = *shown_clip(view);
    const bool h = clip.horizontal;
    const std::uint32_t q = snapped_along(view, *o, pointer.alt);
    const float sc = view.window.scale, z = v.zoom;
    const float ua = h ? v.offset_x : v.offset_y, uc = h ? v.offset_y : v.offset_x;
    const float la = static_cast<float>(h ? before->projected_width : before->projected_height);
    const float cl = static_cast<float>(cross_length(clip));
    const float a = along(h, p), c = cross(h, p);
    // With an annotation tool the image is for drawing: the edges keep only their outer zones and
    // a press inside the image is the annotation editor's.
    const bool drawing = view.editor.tool != annotation::Tool::Crop;
    const float t = drawing ? 0 : 6 * sc;
    const bool inside_along = ua <= a && a <= ua + z * la;
    const bool image_column = uc <= c && c <= uc + z * cl;
    // A strip beside the image, from 46 to 6 logical pixels before its cross start: with the image
    // at 100 and scale 1 it covers 54–94. Bands can be selected here even with a drawing tool.
    const bool rail = inside_along && uc - 46 * sc <= c && c <= uc - 6 * sc;
    const float px = (p.x - v.offset_x) / z, py = (p.y - v.offset_y) / z;
    const bool inside_image = px >= 0 && py >= 0 && px <= static_cast<float>(before->projected_width) &&
                              py <= static_cast<float>(before->projected_height);
    const auto window_at = [&](std::uint32_t along_value) {
        return clip_original_to_window_axis(*before, v, static_cast<float>(along_value));
    };

    std::optional<LongClipGesture> gesture;
    core::PointF anchor = *o;
    if (image_column || rail) {
        if (s.selected_band) {
            const auto pa = window_at(s.selected_band->first), pb = window_at(s.selected_band->second);
            if (pa && pb) {
                const float da = std::abs(a - *pa), db = std::abs(a - *pb);
                if (std::min(da, db) <= 6 * sc) {
                    const bool move_start = da <= db;
                    // The opposite edge becomes the fixed one: grabbing 100–300 near 100 holds 300
                    // in place. A tie goes to the start edge.
                    gesture = BandEdgeGesture{p, false, move_start ? s.selected_band->second : s.selected_band->first, band_memory(s)};
                    s.band_forward = !move_start;
                }
            }
        }
        // The loop ends at the first hit and doesn't run at all when a band edge was already
        // grabbed. Collapsed cuts are skipped.
        for (std::size_t i = 0; !gesture && i < clip.cuts.size(); ++i) {
            const ClipCut& cut = clip.cuts[i];
            if (std::ranges::find(s.expanded_cuts, cut) == s.expanded_cuts.end()) continue;
            const auto ps = window_at(cut.first), pe = window_at(cut.second);
            if (!ps || !pe) continue;
            const float ds = std::abs(a - *ps), de = std::abs(a - *pe);
            if (std::min(ds, de) <= 6 * sc) gesture = ExpandedCutEdgeGesture{p, false, ds <= de, i, cut, clip, s.expanded_cuts};
        }
    }
    if (!gesture) {
        const auto [kept_start, kept_end] = long_clip_trimmed_along_range(clip);
        // Where a kept boundary has no window position, the image's own end stands in for it.
        const float k0 = window_at(kept_start).value_or(ua), k1 = window_at(kept_end).value_or(ua + z * la);
        const float c0 = uc + z * static_cast<float>(clip.cross_start), c1 = uc + z * static_cast<float>(clip.cross_end);
        std::optional<ClipEdge> edge;
        // At scale 1 with the lead edge at 200, the Clip tool picks it from 186 to 206 and a
        // drawing tool only up to 200. Lead and trail are tested first, so they win at the
        // corners.
        if (image_column && k0 - 14 * sc <= a && a <= k0 + t) edge = ClipEdge::lead;
        else if (image_column && k1 - t <= a && a <= k1 + 14 * sc) edge = ClipEdge::trail;
        else if (inside_along && c0 - 5 * sc <= c && c <= c0 + t) edge = ClipEdge::cross_start;
        else if (inside_along && c1 - t <= c && c <= c1 + 5 * sc) edge = ClipEdge::cross_end;
        if (edge) {
            gesture = TrimEdgeGesture{p, false, *edge, {kept_start, kept_end}, {clip.cross_start, clip.cross_end}, clip, s.expanded_cuts};
            // The trim may be opened in place below, which shifts the layout, so the view is
            // anchored on the grabbed edge and not on the pointer's point.
            if (*edge == ClipEdge::lead) anchor = original_point(h, static_cast<float>(kept_start), cross(h, *o));
            if (*edge == ClipEdge::trail) anchor = original_point(h, static_cast<float>(kept_end), cross(h, *o));
        }
    }
    // Must come before anything is written to the state, so that the annotation editor can take
    // the same press.
    if (!gesture && inside_image && drawing && !rail) return {};
    if (!gesture && (rail || inside_image)) {
        // With Shift the old anchor is kept: an anchor at 100 and a press at 400 select 100–400 at
        // once, without a drag.
        const std::uint32_t from = pointer.shift && s.band_anchor ? *s.band_anchor : q;
        gesture = BandSelectGesture{p, false, from, band_memory(s)};
        set_band_selection(s, from, q);
    }
    if (!gesture) gesture = PanGesture{p, static_cast<std::uint8_t>(ClipButton::left), v.offset_x, v.offset_y};
    if (std::holds_alternative<ExpandedCutEdgeGesture>(*gesture) || std::holds_alternative<TrimEdgeGesture>(*gesture))
        s.pending_clip = clip;
    if (const auto* trim = std::get_if<TrimEdgeGesture>(&*gesture)) {
        // Shows the part already trimmed while its edge is dragged. The gesture saved the list
        // before this, so the release can tell whether the trim was open earlier.
        if (auto existing = edge_trim(clip, trim->edge)) add_expanded(s, *existing);
    }
    s.gesture = std::move(gesture);
    s.pointer_down = true;
    s.pointer_position = p;
    s.alt_held = pointer.alt;
    keep_clip_anchor(view, *before, anchor.x, anchor.y);
    ++s.gesture_generation;
    return started();
}

// A move that arrives without the button, the clip mode or the capture means the release was
// missed, so the gesture is aborted, not committed.
ClipInputOutcome clip_pointer_move(LongClipView& view, const ClipPointer& pointer, bool held, bool captured) {
    LongClipEditState& s = view.state;
    if (!s.gesture) return {};
    if (held && clip_mode_active(view) && captured) {
        s.pointer_down = true;
        s.pointer_position = pointer.position;
        s.alt_held = pointer.alt;
        drag_update(view, pointer.position, pointer.alt);
        return {true};
    }
    (void)abort_clip_gesture(view);
    return {true, false, true, false};
}

ClipInputOutcome clip_pointer_up(LongClipView& view, const ClipPointer& pointer) {
    LongClipEditState& s = view.state;
    if (!s.gesture) return {};
    const auto* pan = std::get_if<PanGesture>(&*s.gesture);
    const auto button = pan ? static_cast<ClipButton>(pan->button) : ClipButton::left;
    // The release of another button leaves the gesture running; a pan remembers which button began
    // it.
    if (pointer.button != button) return {};
    if (!clip_mode_active(view)) {
        (void)abort_clip_gesture(view);
        return {true, false, true, false};
    }
    // Applies the final position with the Alt state of the last press or move, so the committed
    // edge follows the same snapping as the one on screen.
    drag_update(view, pointer.position, s.alt_held);
    // Read while the pending clip is still shown; clearing it below may change the projection.
    const auto projection = shown_projection(view);
    const auto release = clip_window_to_original_point(view, pointer.position.x, pointer.position.y);
    ++s.gesture_generation;
    // Moved out before the reset, since the trim pointer used below must refer to something that
    // outlives the state's gesture.
    LongClipGesture gesture = std::move(*s.gesture);
    s.gesture.reset();
    s.pointer_down = false;
    std::optional<LongClip> pending = std::move(s.pending_clip);
    s.pending_clip.reset();
    const auto* trim = std::get_if<TrimEdgeGesture>(&gesture);
    const bool edge_gesture = trim || std::holds_alternative<ExpandedCutEdgeGesture>(gesture);
    if (edge_gesture && pending) {
        // A failed command leaves its message in the status, and the cleanup below still runs.
        if (auto stored = apply_long_clip_command(view.editor, std::move(pending)); !stored) view.status = stored.error().message();
        if (trim) {
            // Undoes the temporary opening of the trim. Only when the old trim was shown before
            // the drag is the new one added: with 0–50 open and an edge dropped at 80, 0–80 is
            // opened.
            s.expanded_cuts = trim->expanded;
            if (trim->edge == ClipEdge::lead || trim->edge == ClipEdge::trail) {
                const auto old_trim = edge_trim(trim->clip, trim->edge);
                const bool was_shown =
                    old_trim && std::ranges::find(trim->expanded, *old_trim) != trim->expanded.end();
                if (const LongClip* committed = shown_clip(view); was_shown && committed)
                    if (auto new_trim = edge_trim(*committed, trim->edge)) add_expanded(s, *new_trim);
            }
        }
        sync_clip_state(view);
        s.selected_band.reset();
        s.band_anchor.reset();
    }
    if (projection && release) keep_clip_anchor(view, *projection, release->x, release->y);
    return {true, false, true, false};
}

// Restores what the gesture's type saved: band gestures their band, edge gestures the expanded
// cuts. A pan saved neither, so the view stays where it was dragged.
bool abort_clip_gesture(LongClipView& view) {
    LongClipEditState& s = view.state;
    if (!s.gesture) return false;
    const auto before = shown_projection(view);
    // An abort may come without a pointer position, so the middle of the view is held in place
    // instead.
    const auto centre = clip_view_center_original_point(view);
    ++s.gesture_generation;
    LongClipGesture gesture = std::move(*s.gesture);
    s.gesture.reset();
    s.pending_clip.reset();
    s.pointer_down = false;
    std::visit(
        [&](const auto& g) {
            if constexpr (requires { g.before; }) restore_band(s, g.before);
            if constexpr (requires { g.expanded; }) s.expanded_cuts = g.expanded;
        },
        gesture);
    if (before && centre) keep_clip_anchor(view, *before, centre->x, centre->y);
    return true;
}

bool cancel_clip_interaction(LongClipView& view) {
    LongClipEditState& s = view.state;
    const auto before = shown_projection(view);
    const auto centre = clip_view_center_original_point(view);
    const bool had_anchor = s.band_anchor.has_value();
    // Collected before the reset below, because the return value tells whether there was anything
    // to cancel.
    const bool others = s.space_held || s.alt_held || s.pending_clip || s.selected_band;
    const bool aborted = abort_clip_gesture(view);
    ++s.gesture_generation;
    s.gesture.reset();
    s.pending_clip.reset();
    // Needed even after an abort, which has just put the earlier band back.
    s.selected_band.reset();
    s.band_anchor.reset();
    s.space_held = false;
    s.alt_held = false;
    if (!aborted && before && centre) keep_clip_anchor(view, *before, centre->x, centre->y);
    return aborted || others || had_anchor;
}

// Returns true to keep the loop ticking, also when this tick scrolls nothing, and false to end it.
bool clip_auto_scroll_tick(LongClipView& view, std::uint64_t generation, bool captured) {
    LongClipEditState& s = view.state;
    if (generation != s.gesture_generation || !s.gesture || std::holds_alternative<PanGesture>(*s.gesture)) return false;
    if (!clip_mode_active(view) || !captured) {
        (void)abort_clip_gesture(view);
        return false;
    }
    if (!clip_gesture_moved(s) || !s.pointer_down) return true;
    const auto rect = clip_viewport_rect(view);
    const auto projection = shown_projection(view);
    if (!rect) return true;
    const bool h = projection ? projection->horizontal : false;
    const float sc = view.window.scale;
    const float vs = h ? rect->x : rect->y, ve = vs + (h ? rect->width : rect->height);
    const float a = along(h, s.pointer_position);
    const float m = 38 * sc;
    float step = 0;
    // The speed grows with the depth in the 38-pixel margin: at scale 1, 30 pixels in gives a step
    // of 10, and from 60 on, past the viewport's edge, it stays at 20.
    if (a < vs + m) step = std::min(20 * sc, (vs + m - a) / 3);
    else if (a > ve - m) step = -std::min(20 * sc, (a - ve + m) / 3);
    if (step == 0) return true;
    const float length = projection ? static_cast<float>(h ? projection->projected_width : projection->projected_height) * view.viewport.zoom : 1;
    // An image that fits with 28 logical pixels free at each end isn't scrolled. This also keeps
    // the lower clamp bound below from passing the upper one, which std::clamp requires.
    if (ve - vs - 2 * 28 * sc > length) return true;
    float& offset = h ? view.viewport.offset_x : view.viewport.offset_y;
    const float next = std::clamp(offset + step, ve - 28 * sc - length, vs + 28 * sc);
    // At the end of the range there is nothing left to scroll, but the loop stays alive in case
    // the pointer turns back.
    if (std::abs(next - offset) < 0.01f) return true;
    offset = next;
    view.viewport.fitted = false;
    // The image moved under a still pointer, so the drag has to be worked out again for the point
    // now beneath it.
    drag_update(view, s.pointer_position, s.alt_held);
    return true;
}

}  // namespace brivanta::long_clip
