#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::long_clip {

struct LineInterval {
    std::int32_t start = 0;
    std::int32_t end = 0;  // exclusive
    friend bool operator==(const LineInterval&, const LineInterval&) = default;
};

// The row ranges of the new grey frame holding small objects that stayed put while the content
// under them scrolled by `displacement` (a floating button, a chat bubble), so the seam can keep
// out of them; sorted and merged, empty when nothing qualifies.
std::vector<LineInterval> find_floating_rows(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> next,
                                             std::uint32_t width, std::uint32_t height, std::uint32_t first_content_row,
                                             std::uint32_t trailing_band, std::int32_t displacement);

}  // namespace brivanta::long_clip
