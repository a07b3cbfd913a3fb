/*
 * Computes what a clip keeps of a long image and edits its cuts. Cuts are half-open ranges in
 * original pixels along the scroll axis, not positions in the output, and the cross range limits
 * the other axis. The editing functions build a new cut list and pass it to apply_long_clip_cuts,
 * which normalizes and validates it before replacing the clip. The size and range queries rely on
 * the sorted, disjoint cuts that this step leaves behind.
 */
#include "long_clip/long_clip_edit.hpp"

#include <algorithm>
#include <cstdint>

#include "long_clip/long_frame.hpp"

namespace brivanta::long_clip {
namespace {

constexpr const char* kRangeRefusal = "剪辑范围必须在原图内且不能反向或为空";

std::uint32_t along_length(const LongClip& clip) { return clip.horizontal ? clip.original_width : clip.original_height; }
std::uint32_t cross_length(const LongClip& clip) { return clip.horizontal ? clip.original_height : clip.original_width; }

core::Error refusal(const char* zh) { return core::Error::bad_input(core::BilingualText::untranslated(zh)); }

}  // namespace

core::Result<LongClip> new_long_clip(std::uint32_t width, std::uint32_t height, bool horizontal) {
    LongClip clip{{}, 0, horizontal ? height : width, width, height, horizontal};
    if (auto failure = annotation::validate_long_clip(clip)) return refusal(failure->c_str());
    return clip;
}

std::pair<std::uint32_t, std::uint32_t> long_clip_output_size(const LongClip& clip) {
    std::uint64_t removed = 0;
    // Needs disjoint cuts inside the image, or the subtraction below would wrap. A vertical
    // 800×3000 image with cuts [0,200) and [1000,1500) loses 700 lines and comes out at 800×2300.
    for (const auto& [start, end] : clip.cuts) removed += end - start;
    const auto kept = static_cast<std::uint32_t>(along_length(clip) - removed);
    const std::uint32_t across = clip.cross_end - clip.cross_start;
    return clip.horizontal ? std::pair{kept, across} : std::pair{across, kept};
}

// Walks the gaps between sorted cuts while offset counts the lines already kept. For a length of
// 3000 with cuts [0,200) and [1000,1500) the result is {200,1000,0} and {1500,3000,800}.
std::vector<KeptRange> long_clip_kept_ranges(const LongClip& clip) {
    std::vector<KeptRange> ranges;
    std::uint32_t cursor = 0;
    std::uint32_t offset = 0;
    for (const auto& [start, end] : clip.cuts) {
        if (cursor < start) {
            ranges.push_back({cursor, start, offset});
            offset += start - cursor;
        }
        cursor = end;
    }
    if (cursor < along_length(clip)) ranges.push_back({cursor, along_length(clip), offset});
    return ranges;
}

std::pair<std::uint32_t, std::uint32_t> long_clip_cross_range(const LongClip& clip) {
    return {clip.cross_start, clip.cross_end};
}

std::pair<std::uint32_t, std::uint32_t> long_clip_trimmed_along_range(const LongClip& clip) {
    const std::uint32_t length = along_length(clip);
    if (clip.cuts.empty()) return {0, length};
    // Only a first cut starting at 0 or a last cut ending at the full length counts as a trim;
    // interior cuts don't narrow the range.
    const std::uint32_t start = clip.cuts.front().first == 0 ? clip.cuts.front().second : 0;
    const std::uint32_t end = clip.cuts.back().second == length ? clip.cuts.back().first : length;
    return {start, end};
}

bool long_clip_over_output_limit(const LongClip& clip) {
    const auto [w, h] = long_clip_output_size(clip);
    // The pixel limit can be exceeded while both sides are within theirs: 1000×40000 is 40
    // megapixels.
    return w > kLongMaxSide || h > kLongMaxSide || static_cast<std::uint64_t>(w) * h > kLongMaxPixels;
}

bool cut_overlaps_range(const ClipCut& cut, const ClipCut& range) {
    // Touching ranges don't overlap: [10,20) and [20,30) give false, although apply_long_clip_cuts
    // would merge them.
    return cut.first < range.second && range.first < cut.second;
}

bool remove_clip_cut_at(std::vector<ClipCut>& cuts, std::size_t index) {
    if (index >= cuts.size()) return false;
    cuts.erase(cuts.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::pair<std::uint32_t, std::uint32_t> move_cross_trim_edge(std::uint32_t cross_start, std::uint32_t cross_end, ClipEdge edge,
                                                             std::uint32_t position, std::uint32_t cross_length) {
    switch (edge) {
        case ClipEdge::cross_start:
            // The start stops one pixel before the end: with a range of 100 to 500, dragging it to
            // 700 gives 499. The zero test keeps cross_end - 1 from wrapping.
            return {cross_end == 0 ? 0 : std::min(position, cross_end - 1), cross_end};
        case ClipEdge::cross_end: {
            // The end stays at least one pixel past the start, and the test keeps that sum from
            // wrapping. With a start of 100 and a cross length of 800, position 50 gives 101 and
            // position 900 gives 800.
            const std::uint32_t least = cross_start == UINT32_MAX ? UINT32_MAX : cross_start + 1;
            return {cross_start, std::max(std::min(position, cross_length), least)};
        }
        case ClipEdge::lead:
        case ClipEdge::trail:
            break;
    }
    return {cross_start, cross_end};
}

core::Result<bool> apply_long_clip_cuts(LongClip& clip, std::vector<ClipCut> cuts, std::uint32_t cross_start,
                                        std::uint32_t cross_end) {
    // Callers may pass empty cuts, as keep_long_clip_range does with [0,0) when it keeps from the
    // very start; they are dropped before the merge.
    std::erase_if(cuts, [](const ClipCut& c) { return c.first >= c.second; });
    std::sort(cuts.begin(), cuts.end());
    std::vector<ClipCut> merged;
    for (const ClipCut& c : cuts) {
        // After sorting, a cut can only join the last merged one. [300,500), [0,100), [100,200)
        // become [0,200), [300,500). The maximum matters for nested cuts: [20,50) inside [0,100)
        // must not shorten it.
        if (!merged.empty() && merged.back().second >= c.first) merged.back().second = std::max(merged.back().second, c.second);
        else merged.push_back(c);
    }
    LongClip candidate = clip;
    candidate.cuts = std::move(merged);
    candidate.cross_start = cross_start;
    candidate.cross_end = cross_end;
    if (auto failure = annotation::validate_long_clip(candidate)) return refusal(failure->c_str());
    // Compared after merging, so cutting a band that is already cut answers false.
    if (candidate == clip) return false;
    clip = std::move(candidate);
    return true;
}

core::Result<bool> add_long_clip_cut(LongClip& clip, std::uint32_t start, std::uint32_t end) {
    // The bounds come before the empty test, so an empty band beyond the image is refused rather
    // than ignored.
    if (end < start || end > along_length(clip)) return refusal(kRangeRefusal);
    if (start == end) return false;
    auto cuts = clip.cuts;
    cuts.emplace_back(start, end);
    return apply_long_clip_cuts(clip, std::move(cuts), clip.cross_start, clip.cross_end);
}

core::Result<bool> adjust_long_clip_cut(LongClip& clip, std::size_t index, std::uint32_t start, std::uint32_t end) {
    if (index >= clip.cuts.size()) return refusal("找不到要调整的删除区间");
    if (end < start || end > along_length(clip)) return refusal(kRangeRefusal);
    auto cuts = clip.cuts;
    // The new range may merge with a neighbour, so an index held by the caller can be stale
    // afterwards. With cuts [100,200) and [300,400), moving the first to [100,300) leaves the
    // single cut [100,400).
    if (start < end) cuts[index] = {start, end};
    else (void)remove_clip_cut_at(cuts, index);
    return apply_long_clip_cuts(clip, std::move(cuts), clip.cross_start, clip.cross_end);
}

core::Result<bool> keep_long_clip_range(LongClip& clip, std::uint32_t start, std::uint32_t end) {
    if (start >= end || end > along_length(clip)) return refusal("仅保留的长图区间为空或超出原图");
    auto cuts = clip.cuts;
    // Existing cuts stay in the list, so keeping a band never brings back lines cut inside it.
    cuts.emplace_back(0, start);
    cuts.emplace_back(end, along_length(clip));
    return apply_long_clip_cuts(clip, std::move(cuts), clip.cross_start, clip.cross_end);
}

core::Result<bool> restore_long_clip_cut(LongClip& clip, std::size_t index) {
    if (index >= clip.cuts.size()) return refusal("找不到要调整的删除区间");
    auto cuts = clip.cuts;
    (void)remove_clip_cut_at(cuts, index);
    return apply_long_clip_cuts(clip, std::move(cuts), clip.cross_start, clip.cross_end);
}

core::Result<bool> set_long_clip_trims(LongClip& clip, std::uint32_t lead_end, std::uint32_t trail_start,
                                       std::uint32_t cross_start, std::uint32_t cross_end) {
    const std::uint32_t length = along_length(clip);
    if (trail_start > length || lead_end >= trail_start) return refusal(kRangeRefusal);
    if (cross_end > cross_length(clip) || cross_start >= cross_end) return refusal(kRangeRefusal);
    std::vector<ClipCut> cuts;
    // Old edge cuts are dropped so that a trim can shrink as well as grow. With a length of 3000
    // and cuts [0,200) and [1000,1500), edges 100 and 1400 give [0,100) and [1000,3000), the
    // interior cut having merged into the trailing trim.
    for (const ClipCut& c : clip.cuts)
        if (c.first != 0 && c.second < length) cuts.push_back(c);
    if (lead_end > 0) cuts.emplace_back(0, lead_end);
    if (trail_start < length) cuts.emplace_back(trail_start, length);
    return apply_long_clip_cuts(clip, std::move(cuts), cross_start, cross_end);
}

core::Result<std::uint64_t> check_output_size_limit(const LongClip& clip) {
    // Validation must come first, because the size computation subtracts the cuts without checking
    // them.
    if (auto failure = annotation::validate_long_clip(clip)) return refusal(failure->c_str());
    const auto [w, h] = long_clip_output_size(clip);
    if (long_clip_over_output_limit(clip)) return refusal("成品超过 65535 单边或 3200 万像素，请先裁剪");
    return static_cast<std::uint64_t>(w) * h;
}

}  // namespace brivanta::long_clip
