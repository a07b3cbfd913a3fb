/*
 * Builds one fixed, fully opaque test picture on the first call and returns a reference to that
 * same buffer on every later call, so all callers in a process compress identical bytes.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// A 1920 × 1080 BGRA frame of flat areas, gradients and noise, like a desktop with windows,
// photos and text: the capture the encoding benchmarks compress.
inline const std::vector<std::uint8_t>& busy_frame() {
    static const std::vector<std::uint8_t> frame = [] {
        std::vector<std::uint8_t> pixels(std::size_t{1920} * 1080 * 4);
        std::mt19937 random(7);
        for (std::size_t y = 0; y < 1080; ++y) {
            for (std::size_t x = 0; x < 1920; ++x) {
                std::uint8_t* p = &pixels[(y * 1920 + x) * 4];
                if (x < 640) {
                    p[0] = static_cast<std::uint8_t>(x / 3), p[1] = static_cast<std::uint8_t>(y / 5), p[2] = 90;
                } else if (x < 1280) {
                    // The fixed seed and one draw per pixel keep this noise the same on every run.
                    const auto noise = static_cast<std::uint8_t>(random() % 16);
                    p[0] = static_cast<std::uint8_t>(100 + noise), p[1] = static_cast<std::uint8_t>(120 + noise / 2), p[2] = 140;
                } else {
                    // At x = 1280, y = 4 the sum is 213 * 7 + 0 + 4 = 1495, a multiple of 5, so
                    // the pixel is ink. Rows 10 to 13 of every 14 stay blank, like line spacing.
                    const bool ink = ((x / 6) * 7 + (y / 14) * 3 + y % 14) % 5 == 0 && y % 14 < 10;
                    p[0] = p[1] = p[2] = ink ? 32 : 242;
                }
                p[3] = 255;
            }
        }
        return pixels;
    }();
    return frame;
}
