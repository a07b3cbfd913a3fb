#pragma once

#include <cstdint>
#include <string>

#include "long_clip/long_clip_edit.hpp"

// The numbers the long image's editors print.
namespace brivanta::long_clip {

// 1234567 as "1,234,567".
std::string format_thousands(std::uint64_t value);
// A pixel count for small labels: 999, then 1.5k, 2k, from 10,000 on whole thousands (12k).
std::string format_compact_length(std::uint64_t value);

// The trimmed pixels of the four sides of the image.
struct ClipEdgeTrims {
    std::uint32_t top = 0, right = 0, bottom = 0, left = 0;
    friend bool operator==(const ClipEdgeTrims&, const ClipEdgeTrims&) = default;
};
ClipEdgeTrims clip_edge_trims(const LongClip& clip);

}  // namespace brivanta::long_clip
