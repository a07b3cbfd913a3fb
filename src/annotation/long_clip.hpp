#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace brivanta::annotation {

// The long-image editor's clip of a long image, as the document carries it: cut intervals, the
// kept range, the original size and direction. Only the long-image editor sets it; its checks
// belong to that editor.
struct LongClip {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cuts;
    std::pair<std::uint32_t, std::uint32_t> kept{0, 0};
    std::uint32_t original_width = 0;
    std::uint32_t original_height = 0;
    bool horizontal = false;
    friend bool operator==(const LongClip&, const LongClip&) = default;
};

}  // namespace brivanta::annotation
