/*
 * Small rules that keep the band, the expanded cuts and the selected cut consistent as drags and
 * clip changes go on.
 */
#include "long_clip/clip_edit_state.hpp"

#include <algorithm>

namespace brivanta::long_clip {

void set_band_selection(LongClipEditState& state, std::uint32_t anchor, std::uint32_t current) {
    state.band_anchor = anchor;
    if (current == anchor) state.selected_band.reset();
    else state.selected_band = ClipBand{std::min(anchor, current), std::max(anchor, current)};
    state.band_forward = current >= anchor;
}

// Expanded cuts are matched by their exact range, so a cut whose edge moved counts as gone and the
// caller has to add it again. The selected cut is only checked as an index.
void forget_stale_cut_selection(LongClipEditState& state, const LongClip& clip) {
    std::erase_if(state.expanded_cuts, [&](const ClipCut& c) { return std::ranges::find(clip.cuts, c) == clip.cuts.end(); });
    if (state.selected_cut && *state.selected_cut >= clip.cuts.size()) state.selected_cut.reset();
}

bool clip_gesture_moved(const LongClipEditState& state) {
    if (!state.gesture) return false;
    return std::visit(
        [](const auto& g) {
            // A pan has no such field and takes the false branch, which is how it is left out.
            if constexpr (requires { g.moved; }) return g.moved;
            else return false;
        },
        *state.gesture);
}

}  // namespace brivanta::long_clip
