/*
 * Finishes an exported image in place. Each pixel's content is first cut by the corner coverage,
 * then laid over the shadow and finally covered by the border, all sampled at the pixel's centre.
 * Opacity is a separate pass over whatever alpha the buffer holds, so it has to follow the
 * appearance if shadow and border are to fade too.
 */
#include "pin_window/chrome/pin_export_paint.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pin_window/chrome/appearance_paint.hpp"
#include "selection_finish/rendering.hpp"

namespace brivanta::pin_window {
namespace {

// Writes the low byte first: 0x80402010 becomes 10, 20, 40, 80 (hex), that is B, G, R, A.
void store(std::uint8_t* pixel, std::uint32_t argb) {
    pixel[0] = static_cast<std::uint8_t>(argb);
    pixel[1] = static_cast<std::uint8_t>(argb >> 8);
    pixel[2] = static_cast<std::uint8_t>(argb >> 16);
    pixel[3] = static_cast<std::uint8_t>(argb >> 24);
}

}  // namespace

void paint_pin_appearance(image::BgraImage& image, const AppearanceGeometry& geometry) {
    for (std::uint32_t j = 0; j < image.height; ++j) {
        for (std::uint32_t i = 0; i < image.width; ++i) {
            std::uint8_t* pixel = &image.pixels[(static_cast<std::size_t>(j) * image.width + i) * 4];
            const double cx = i + 0.5;
            const double cy = j + 0.5;
            const double coverage = rounded_rect_coverage(geometry, cx, cy);
            pixel[3] = static_cast<std::uint8_t>(std::clamp(std::round(coverage * pixel[3]), 0.0, 255.0));
            if (pixel[3] == 0) std::memset(pixel, 0, 4);

            const std::uint32_t shadow = appearance_effect_colour(geometry, cx, cy, AppearanceEffect::shadow);
            if (pixel[3] == 0) {
                store(pixel, shadow);
            } else if (pixel[3] != 255 && (shadow >> 24) != 0) {
                // The content is the upper layer here, so the blend runs in a copy of the shadow
                // and the result is copied back.
                std::uint8_t under[4];
                store(under, shadow);
                selection_finish::composite_straight_over(under, pixel);
                std::memcpy(pixel, under, 4);
            }

            const std::uint32_t border = appearance_effect_colour(geometry, cx, cy, AppearanceEffect::border);
            const std::uint32_t level = border >> 24;
            if (level == 0) continue;
            // A blend is needed only for a translucent border over something visible; otherwise
            // the border colour replaces the pixel.
            if (level < 255 && pixel[3] != 0) {
                std::uint8_t over[4];
                store(over, border);
                selection_finish::composite_straight_over(pixel, over);
            } else {
                store(pixel, border);
            }
        }
    }
}

void apply_pin_export_opacity(image::BgraImage& image, std::uint8_t opacity) {
    if (opacity == 255) return;
    for (std::size_t k = 0; k + 3 < image.pixels.size(); k += 4) {
        const std::uint32_t a = image.pixels[k + 3];
        // 127 is the largest product that rounds to 0: (127 + 127) / 255 is 0, while (128 + 127) /
        // 255 is 1.
        if (a * opacity <= 127) {
            std::memset(&image.pixels[k], 0, 4);
        } else {
            image.pixels[k + 3] = static_cast<std::uint8_t>((a * opacity + 127) / 255);
        }
    }
}

}  // namespace brivanta::pin_window
