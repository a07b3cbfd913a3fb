/*
 * Holds the clip editor's two colour tables and packs a colour with its opacity.
 */
#include "capture_window/long_clip_palette.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::capture_window {

ClipChromePalette clip_chrome_palette(bool light) {
    if (light)
        return {0xFFFFFF, 0xE9EDF1, 0xDCE2E7, 0xE3E8ED, 0xEDF1F5, 0xD8DFE6, 0x293744, 0x647381,
                0x84919D, 0x177653, 0xE2F3EA, 0xFFFFFF, 0x247FC4, 0xD4424E, 0xFBE3E5, 0xD698A2};
    return {0x1E242C, 0x14181D, 0x101419, 0x191E25, 0x2B333D, 0x303943, 0xDCE5ED, 0x8B9AA9,
            0x647381, 0x53D5A6, 0x203C35, 0x10281F, 0x81B7EE, 0xF27C81, 0x3A2328, 0x87575F};
}

std::uint32_t rgb_with_alpha(std::uint32_t rgb, float opacity) {
    const auto alpha = static_cast<std::uint32_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255));
    // The mask drops stray bits above the colour's 24. At opacity 0.5, 127.5 rounds to 128, so
    // 0x247FC4 becomes 0x247FC480.
    return (rgb & 0xFFFFFF) << 8 | alpha;
}

}  // namespace brivanta::capture_window
