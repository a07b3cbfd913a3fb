#pragma once

#include <cstddef>
#include <string>

#include "long_clip/clip_view.hpp"

// The clip editor's commands from its buttons and keys: cutting or keeping the selected band,
// giving cuts back, showing removed parts in place, locating a cut, undo and redo. Each document
// change is one undo step; the point the user looks at stays where it was on screen.
namespace brivanta::long_clip {

// Nothing in progress that a clip change would cut short: no gesture, no pending clip.
bool clip_edits_allowed(const LongClipView& view);

// Cuts the selected band out, or keeps only it; false when no band is selected.
bool edit_selected_clip_band(LongClipView& view, bool keep);
void clear_clip_band(LongClipView& view);
// Gives the cut back (kind 3), shows it in place or collapses it again (kind 4).
bool restore_clip_cut(LongClipView& view, std::size_t index);
bool toggle_expanded_clip_cut(LongClipView& view, std::size_t index);
// No cuts, the whole cross range.
bool restore_whole_clip(LongClipView& view);
// Shows every cut in place, or collapses them all when every one is shown already.
void toggle_show_all_removed(LongClipView& view);
// Scrolls the cut into the middle of the viewport and selects it.
bool locate_clip_cut(LongClipView& view, std::size_t index);
bool undo_clip_edit(LongClipView& view);
bool redo_clip_edit(LongClipView& view);

struct ClipKey {
    std::string key;  // the UI framework's key name ("delete", "k", "escape", ...)
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool repeat = false;
};
// The clip editor's keys; true when the key was taken.
bool clip_key_down(LongClipView& view, const ClipKey& key);
bool clip_key_up(LongClipView& view, const std::string& key);

}  // namespace brivanta::long_clip
