#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Pairing two segmentations of one text by their sizes (source paragraphs with translated ones),
// and cutting a run of lines into paragraphs at the breaks that are not soft.
namespace brivanta::ocr {

// Items a_start … a_end − 1 of the first list go with b_start … b_end − 1 of the second.
struct AlignedSegments {
    std::uint64_t a_start = 0, a_end = 0, b_start = 0, b_end = 0;
    friend bool operator==(const AlignedSegments&, const AlignedSegments&) = default;
};

// Equal counts pair one to one; otherwise the boundaries of the shorter list (as fractions of its
// total size) are matched to the nearest-in-sum boundaries of the longer one, in order.
std::vector<AlignedSegments> align_segments_by_length(std::span<const std::uint64_t> a,
                                                      std::span<const std::uint64_t> b);

// Lines as (start, end) byte offsets; a line whose end is a soft break continues its paragraph.
// Paragraphs as (first line, end line).
std::vector<std::pair<std::uint64_t, std::uint64_t>> group_lines_by_soft_breaks(
    std::span<const std::pair<std::uint64_t, std::uint64_t>> lines, std::span<const std::uint64_t> soft_breaks);

}  // namespace brivanta::ocr
