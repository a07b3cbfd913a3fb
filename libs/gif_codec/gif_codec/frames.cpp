/*
 * Finds the bounding box of the pixels that differ between two index frames, and copies such a box
 * out into a buffer without gaps between rows.
 */
#include "gif_codec/frames.hpp"

#include <algorithm>
#include <cstring>

namespace gif_codec {

std::optional<FrameRect> changed_rect(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                                      std::uint32_t width, std::uint32_t height) {
    // left starts at the largest value, so the first differing row lowers it; if it is unchanged
    // after the loop, no row differed.
    std::uint32_t left = 0xFFFFFFFF, right = 0, top = 0xFFFFFFFF, bottom = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* a = previous.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* b = current.data() + static_cast<std::size_t>(y) * width;
        if (std::memcmp(a, b, width) == 0) continue;
        // memcmp has found a difference in this row, so both scans stop inside it without a bounds
        // check.
        std::uint32_t l = 0;
        while (a[l] == b[l]) ++l;
        std::uint32_t r = width - 1;
        while (a[r] == b[r]) --r;
        left = std::min(left, l);
        right = std::max(right, r);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    if (left == 0xFFFFFFFF) return std::nullopt;
    // The edges are inclusive: columns 2 to 5 give a width of 4.
    return FrameRect{left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::uint8_t> crop_index_frame(std::span<const std::uint8_t> frame, std::uint32_t stride, FrameRect rect) {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(rect.width) * rect.height);
    for (std::uint32_t row = rect.y; row < rect.y + rect.height; ++row) {
        const auto* start = frame.data() + static_cast<std::size_t>(row) * stride + rect.x;
        out.insert(out.end(), start, start + rect.width);
    }
    return out;
}

}  // namespace gif_codec
