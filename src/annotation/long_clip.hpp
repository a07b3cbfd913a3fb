#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace brivanta::annotation {

// The long-image editor's clip of a long image, as the document carries it: the bands cut out
// along the scroll axis (sorted, separated, half-open), the range kept across it, the original
// size and direction. Only the long-image editor sets it; its checks belong to that editor.
struct LongClip {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cuts;
    std::uint32_t cross_start = 0;
    std::uint32_t cross_end = 0;  // exclusive
    std::uint32_t original_width = 0;
    std::uint32_t original_height = 0;
    bool horizontal = false;
    friend bool operator==(const LongClip&, const LongClip&) = default;
};

}  // namespace brivanta::annotation

#include <optional>
#include <string>

namespace brivanta::annotation {

// Nothing, or the Chinese text of the first rule the clip breaks.
std::optional<std::string> validate_long_clip(const LongClip& clip);
// Both present sides valid, and a command never swaps the original size or direction.
std::optional<std::string> check_clip_command_keeps_source(const std::optional<LongClip>& before,
                                                           const std::optional<LongClip>& after);

}  // namespace brivanta::annotation
