#pragma once

#include <cstdint>

namespace brivanta::capture_window {

// The clip editor's sixteen chrome colours (0xRRGGBB) in the dark or the light theme. Red is the
// colour of cuts, trims, seams and the band.
struct ClipChromePalette {
    std::uint32_t card, panel, deep, base, hover, border, text, text_secondary, text_muted;
    std::uint32_t green, green_tint, green_surface, blue, red, red_tint, red_muted;
};

ClipChromePalette clip_chrome_palette(bool light);

// A palette colour at an opacity (0 … 1) as 0xRRGGBBAA.
std::uint32_t rgb_with_alpha(std::uint32_t rgb, float opacity);

}  // namespace brivanta::capture_window
