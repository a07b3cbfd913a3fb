/*
 * Carries out the clip editor's commands: cutting or keeping a band, restoring and revealing cuts,
 * undo, redo and the keys that trigger them. Commands that change the document share one result
 * step, which reports a refusal or clears the band and scrolls so that a chosen point of the
 * original image stays in place. Revealing removed parts alters view state alone, but holds the
 * centre in the same way. Each edit first checks that no gesture or pending clip is in progress.
 */
#include "long_clip/clip_actions.hpp"

#include <algorithm>

#include "annotation/editor/operations.hpp"
#include "annotation/history.hpp"
#include "long_clip/clip_input.hpp"
#include "long_clip/long_clip_commands.hpp"

namespace brivanta::long_clip {
namespace {

// The result step of every document command: a refusal goes to the status bar; a change clears
// the band and keeps the anchor point where it was.
bool apply_result(LongClipView& view, const core::Result<bool>& result, const LongClipProjection& before, core::PointF anchor) {
    // A refusal returns before anything is cleared, so the selected band survives and can be
    // adjusted.
    if (!result) {
        view.status = result.error().message();
        return false;
    }
    view.state.selected_band.reset();
    view.state.band_anchor.reset();
    view.state.pending_clip.reset();
    sync_clip_state(view);
    view.status.reset();
    keep_clip_anchor(view, before, anchor.x, anchor.y);
    // False here means the command was accepted but changed nothing; the band has been cleared all
    // the same.
    return *result;
}

template <class Change>
bool change_around_centre(LongClipView& view, Change&& change) {
    // Both must be read before the change runs, as they describe the layout the user is looking
    // at. If either is missing, the change is not run.
    const auto before = shown_projection(view);
    const auto centre = clip_view_center_original_point(view);
    if (!before || !centre) return false;
    return apply_result(view, change(), *before, *centre);
}

bool valid_cut(const LongClipView& view, std::size_t index) {
    return view.editor.document.long_clip && index < view.editor.document.long_clip->cuts.size();
}

bool no_modifier(const ClipKey& k) { return !k.control && !k.shift && !k.alt; }

// While a trim value is being typed the clip-changing commands wait for it to be fixed or
// cancelled, and say so.
bool trim_entry_refuses(LongClipView& view) {
    if (!view.state.trim_entry_active) return false;
    view.status = core::BilingualText{"请先修正裁边数值，或按 Esc 取消输入", "Fix the trim value, or press Esc to cancel"};
    return true;
}

}  // namespace

bool clip_edits_allowed(const LongClipView& view) {
    return clip_mode_active(view) && !view.state.gesture && !view.state.pending_clip;
}

bool edit_selected_clip_band(LongClipView& view, bool keep) {
    // True means the command was handled, not that something was cut: the status bar now holds the
    // explanation.
    if (trim_entry_refuses(view)) return true;
    if (!clip_edits_allowed(view) || !view.state.selected_band) return false;
    const auto [a, b] = *view.state.selected_band;
    const LongClip& clip = *view.editor.document.long_clip;
    const auto before = build_long_clip_projection(clip, view.state.expanded_cuts);
    // The anchor is the band's start, halfway across the kept cross range: a range of 100 to 500
    // gives 300.
    const float middle = static_cast<float>(clip.cross_start + (clip.cross_end - clip.cross_start) / 2);
    const core::PointF anchor = clip.horizontal ? core::PointF{static_cast<float>(a), middle} : core::PointF{middle, static_cast<float>(a)};
    const auto result = keep ? keep_long_clip_band(view.editor, a, b) : cut_long_clip_band(view.editor, a, b);
    (void)apply_result(view, result, before, anchor);
    // Also true when the edit was refused, since apply_result has already put the reason in the
    // status.
    return true;
}

void clear_clip_band(LongClipView& view) {
    view.state.selected_band.reset();
    view.state.band_anchor.reset();
}

bool restore_clip_cut(LongClipView& view, std::size_t index) {
    if (trim_entry_refuses(view)) return true;
    if (!clip_edits_allowed(view) || !valid_cut(view, index)) return false;
    return change_around_centre(view, [&] { return restore_long_clip_cut_at(view.editor, index); });
}

bool toggle_expanded_clip_cut(LongClipView& view, std::size_t index) {
    if (!clip_edits_allowed(view) || !valid_cut(view, index)) return false;
    const auto before = shown_projection(view);
    const auto centre = clip_view_center_original_point(view);
    const ClipCut cut = view.editor.document.long_clip->cuts[index];
    auto& shown = view.state.expanded_cuts;
    // Expanded cuts are matched by their value, not by index, so an entry still fits its cut when
    // other cuts shift the numbering.
    if (auto at = std::ranges::find(shown, cut); at != shown.end()) shown.erase(at);
    else shown.push_back(cut);
    if (before && centre) keep_clip_anchor(view, *before, centre->x, centre->y);
    return true;
}

bool restore_whole_clip(LongClipView& view) {
    if (trim_entry_refuses(view)) return true;
    if (!clip_edits_allowed(view)) return false;
    return change_around_centre(view, [&] { return reset_long_clip(view.editor); });
}

void toggle_show_all_removed(LongClipView& view) {
    if (!clip_edits_allowed(view)) return;
    const auto before = shown_projection(view);
    const auto centre = clip_view_center_original_point(view);
    const auto& cuts = view.editor.document.long_clip->cuts;
    auto& shown = view.state.expanded_cuts;
    const bool all_shown =
        std::ranges::all_of(cuts, [&](const ClipCut& c) { return std::ranges::find(shown, c) != shown.end(); });
    // With one of three cuts expanded, the first call expands all three and the next hides them
    // all. Without cuts, leftover entries are dropped.
    if (cuts.empty() || all_shown) shown.clear();
    else shown = cuts;
    if (before && centre) keep_clip_anchor(view, *before, centre->x, centre->y);
}

bool locate_clip_cut(LongClipView& view, std::size_t index) {
    if (!clip_edits_allowed(view) || !valid_cut(view, index)) return false;
    const auto projection = shown_projection(view);
    const auto rect = clip_viewport_rect(view);
    if (!projection || !rect) return false;
    const LongClip& clip = *view.editor.document.long_clip;
    const auto [start, end] = clip.cuts[index];
    // The middle of the removed range, so a cut from 200 to 300 aims at 250. It is mapped through
    // the shown projection, because cuts before it shift where it appears.
    const float mid = static_cast<float>(start + (end - start) / 2);
    // The cross coordinate is needed just for the mapping; the offset changes along the scroll
    // axis alone.
    const float half = static_cast<float>(clip.horizontal ? clip.original_height : clip.original_width) / 2;
    const auto clipped = clip.horizontal ? map_original_point_to_projected(*projection, mid, half)
                                         : map_original_point_to_projected(*projection, half, mid);
    if (!clipped) return false;
    // Solves for the offset that puts the scaled point in the viewport's middle. On the vertical
    // branch, a viewport at y 50 with height 600, a point at 400 and zoom 0.5 give 50 + 300 - 200
    // = 150.
    if (clip.horizontal) view.viewport.offset_x = rect->x + rect->width / 2 - clipped->x * view.viewport.zoom;
    else view.viewport.offset_y = rect->y + rect->height / 2 - clipped->y * view.viewport.zoom;
    view.viewport.fitted = false;
    view.state.selected_cut = index;
    return true;
}

bool undo_clip_edit(LongClipView& view) {
    if (!clip_edits_allowed(view)) return false;
    // A polyline being placed (or an arrow waiting for its end) is what an undo takes back first.
    if (!view.editor.text_edit && annotation::editor_end_gesture(view.editor)) return true;
    // Reached when no gesture was ended above; history is left alone until the editor is idle.
    if (!annotation::editor_is_calm(view.editor)) return false;
    const bool undone = change_around_centre(view, [&]() -> core::Result<bool> { return annotation::document_undo(view.editor.document); });
    // An empty history, or a view without a projection, leaves the selection and the change
    // counter untouched.
    if (undone) {
        // An undone drawing or deletion leaves no selection of objects that are gone.
        annotation::editor_revalidate_scope(view.editor);
        ++view.editor.change_counter;
    }
    return undone;
}

bool redo_clip_edit(LongClipView& view) {
    // The empty redo stack is ruled out here because the callback below reports a change
    // unconditionally.
    if (!clip_edits_allowed(view) || !annotation::editor_is_calm(view.editor) || view.editor.document.redo_stack.empty())
        return false;
    (void)change_around_centre(view, [&]() -> core::Result<bool> {
        annotation::document_redo(view.editor.document);
        return true;
    });
    annotation::editor_revalidate_scope(view.editor);
    ++view.editor.change_counter;
    return true;
}

// Returns whether the key was consumed. The order matters: held keys come first, then Escape, band
// keys and history shortcuts.
bool clip_key_down(LongClipView& view, const ClipKey& k) {
    LongClipEditState& s = view.state;
    if (!clip_mode_active(view)) return false;
    const std::string& key = k.key;
    // Recorded whatever the other modifiers are; clip_key_up clears the flag on release.
    if (key == "space" || key == "alt") {
        (key == "space" ? s.space_held : s.alt_held) = true;
        return true;
    }
    // Each press undoes one layer: the open popup, then a running gesture, then the band. With
    // nothing left it returns false, leaving Escape to the caller.
    if (key == "escape" && no_modifier(k)) {
        if (s.open_popup != kNoClipPopup) {
            s.open_popup = kNoClipPopup;
            return true;
        }
        if (abort_clip_gesture(view)) return true;
        const bool had = s.selected_band || s.band_anchor;
        clear_clip_band(view);
        return had;
    }
    const bool band_key = key == "h" || key == "k" || key == "enter" || key == "delete" || key == "backspace";
    if (band_key && no_modifier(k)) {
        // Swallowed while a gesture runs; an auto-repeat never cuts twice.
        if (s.gesture || k.repeat) return true;
        // Without a selected band, Enter is passed on to the caller, while Delete and Backspace
        // are still swallowed.
        if (key == "h") toggle_show_all_removed(view);
        else if (key == "k") (void)edit_selected_clip_band(view, true);
        else if (s.selected_band) (void)edit_selected_clip_band(view, false);
        else return key != "enter";
        return true;
    }
    // Ctrl+Shift+Z and Ctrl+Y both redo, and are consumed even when there is nothing to redo.
    if (k.control && !k.alt && ((key == "z" && k.shift) || (key == "y" && !k.shift))) {
        (void)redo_clip_edit(view);
        return true;
    }
    if (k.control && !k.alt && !k.shift && key == "z") {
        (void)undo_clip_edit(view);
        return true;
    }
    return false;
}

bool clip_key_up(LongClipView& view, const std::string& key) {
    bool& held = key == "space" ? view.state.space_held : view.state.alt_held;
    // Other keys also bind to `alt_held` above, so the name is checked before the flag is touched.
    // The clip mode is not tested, which lets a release clear the flag even after the mode was
    // left.
    if ((key != "space" && key != "alt") || !held) return false;
    held = false;
    return true;
}

}  // namespace brivanta::long_clip
