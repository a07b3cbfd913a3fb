#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "annotation/long_clip.hpp"
#include "core/error.hpp"

namespace brivanta::long_clip {

using annotation::LongClip;
using ClipCut = std::pair<std::uint32_t, std::uint32_t>;

// One kept band of the original along the scroll axis and where it starts in the output.
struct KeptRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t output_offset = 0;
    friend bool operator==(const KeptRange&, const KeptRange&) = default;
};

// The edges of a clip a drag moves: the leading and trailing trims along the axis, the kept
// range's two ends across it.
enum class ClipEdge : std::uint8_t { lead, trail, cross_start, cross_end };

// A clip of nothing: no cuts, the whole cross range.
core::Result<LongClip> new_long_clip(std::uint32_t width, std::uint32_t height, bool horizontal);
std::pair<std::uint32_t, std::uint32_t> long_clip_output_size(const LongClip& clip);
std::vector<KeptRange> long_clip_kept_ranges(const LongClip& clip);
std::pair<std::uint32_t, std::uint32_t> long_clip_cross_range(const LongClip& clip);
// The along range between the leading and the trailing trim (the whole length without them).
std::pair<std::uint32_t, std::uint32_t> long_clip_trimmed_along_range(const LongClip& clip);
// Over 65,535 a side or 32 megapixels, without validating the clip.
bool long_clip_over_output_limit(const LongClip& clip);
bool cut_overlaps_range(const ClipCut& cut, const ClipCut& range);
// Takes cut `index` out of a cut list; false when there is none.
bool remove_clip_cut_at(std::vector<ClipCut>& cuts, std::size_t index);
// The kept cross range while one of its ends is dragged to `position`: it never empties and
// never leaves the image; an along edge leaves the pair alone.
std::pair<std::uint32_t, std::uint32_t> move_cross_trim_edge(std::uint32_t cross_start, std::uint32_t cross_end, ClipEdge edge,
                                                             std::uint32_t position, std::uint32_t cross_length);

// The editing operations replace the clip as a whole and answer whether it changed; a refusal
// leaves it as it was.
// Sorts, merges (touching counts) and applies the cuts with the cross range.
core::Result<bool> apply_long_clip_cuts(LongClip& clip, std::vector<ClipCut> cuts, std::uint32_t cross_start,
                                        std::uint32_t cross_end);
// Cuts the band [start, end) out.
core::Result<bool> add_long_clip_cut(LongClip& clip, std::uint32_t start, std::uint32_t end);
// Keeps only [start, end) along the axis: everything before and after is cut.
core::Result<bool> keep_long_clip_range(LongClip& clip, std::uint32_t start, std::uint32_t end);
// Moves cut `index` to [start, end); an empty range gives it back.
core::Result<bool> adjust_long_clip_cut(LongClip& clip, std::size_t index, std::uint32_t start, std::uint32_t end);
// Gives a cut back.
core::Result<bool> restore_long_clip_cut(LongClip& clip, std::size_t index);
// The four edges: cut [0, lead_end) and [trail_start, length), keep [cross_start, cross_end).
core::Result<bool> set_long_clip_trims(LongClip& clip, std::uint32_t lead_end, std::uint32_t trail_start,
                                       std::uint32_t cross_start, std::uint32_t cross_end);
// The output's pixel count, or the refusal of an output over 65,535 a side or 32 megapixels.
core::Result<std::uint64_t> check_output_size_limit(const LongClip& clip);

}  // namespace brivanta::long_clip
