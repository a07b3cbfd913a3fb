/*
 * Turns pixel counts into label text and works out how many pixels each side of the image loses
 * from the cuts and the cross range.
 */
#include "long_clip/clip_labels.hpp"

namespace brivanta::long_clip {

std::string format_thousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three: 1234567 gets one
        // with six left and one with three.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

std::string format_compact_length(std::uint64_t value) {
    if (value < 1000) return std::to_string(value);
    if (value >= 10'000) return std::to_string((value + 500) / 1000) + "k";
    // Rounding can carry into the next thousand: 1,949 gives 19 tenths and "1.9k", 1,950 gives 20
    // and "2k", 9,950 gives 100 and "10k".
    const std::uint64_t tenths = (value + 50) / 100;  // one decimal, rounded
    if (tenths % 10 == 0) return std::to_string(tenths / 10) + "k";
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "k";
}

ClipEdgeTrims clip_edge_trims(const LongClip& clip) {
    const std::uint32_t length = clip.horizontal ? clip.original_width : clip.original_height;
    const std::uint32_t cross = clip.horizontal ? clip.original_height : clip.original_width;
    std::uint32_t leading = 0, trailing = 0;
    // A cut is a trim when it touches an end of the image; interior cuts are not counted. Looking
    // at front and back relies on the cuts being sorted.
    if (!clip.cuts.empty() && clip.cuts.front().first == 0) leading = clip.cuts.front().second;
    if (!clip.cuts.empty() && clip.cuts.back().second == length) trailing = clip.cuts.back().second - clip.cuts.back().first;
    const std::uint32_t before = clip.cross_start, after = cross - clip.cross_end;
    if (clip.horizontal) return {before, trailing, after, leading};
    return {leading, after, trailing, before};
}

}  // namespace brivanta::long_clip
