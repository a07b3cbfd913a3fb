/*
 * Builds the self-test's pictures, frame times and tone from plain arithmetic, so the same index
 * gives the same data on each call. A level is drawn as the grey of a patch and read back by
 * averaging that patch's middle.
 */
#include "cli_heavy/media_test_media.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brivanta::cli_heavy {

std::vector<std::uint8_t> render_media_test_frame(std::uint32_t level) {
    std::vector<std::uint8_t> frame(kMediaFrameBytes);
    // Level 89 puts the bar at x = 288, so its 32 columns end at 319, the last column of the
    // picture.
    const std::uint32_t bar = level * 288 / 89;
    for (std::uint32_t y = 0; y < kMediaHeight; ++y) {
        for (std::uint32_t x = 0; x < kMediaWidth; ++x) {
            std::uint32_t red = 18, green = (y / 40) * 8 + 24, blue = (x / 40) * 8 + 32;
            if (x < 80 && y < 80) red = green = blue = 2 * level + 40;
            else if (x >= bar && x <= bar + 31 && y >= 100 && y <= 179) red = 72, green = 180, blue = 48;
            const std::size_t at = (std::size_t{y} * kMediaWidth + x) * 4;
            frame[at] = static_cast<std::uint8_t>(blue);
            frame[at + 1] = static_cast<std::uint8_t>(green);
            frame[at + 2] = static_cast<std::uint8_t>(red);
            frame[at + 3] = 255;
        }
    }
    return frame;
}

std::uint32_t measure_patch_level(std::span<const std::uint8_t> frame) {
    std::uint32_t sum = 0;
    // The block lies at least 16 pixels inside the 80 × 80 patch, which keeps the patch's edges
    // out of the mean.
    for (std::uint32_t y = 16; y < 48; ++y)
        for (std::uint32_t x = 16; x < 48; ++x) sum += frame[(std::size_t{y} * kMediaWidth + x) * 4 + 1];
    return sum / 1024;
}

std::chrono::nanoseconds constant_rate_start(std::uint32_t frame) {
    return std::chrono::nanoseconds(std::int64_t{frame} * 1'000'000'000 / 30);
}

std::vector<std::chrono::nanoseconds> variable_rate_starts() {
    std::vector<std::chrono::nanoseconds> starts = {std::chrono::milliseconds(0), std::chrono::milliseconds(40)};
    // The gaps alternate between 20 and 60 ms: 120, 140, 200, 220 and so on up to 2940 ms.
    for (int k = 0; k <= 35; ++k) {
        starts.push_back(std::chrono::milliseconds(120 + 80 * k));
        starts.push_back(std::chrono::milliseconds(140 + 80 * k));
    }
    return starts;
}

std::uint32_t variable_rate_level(std::uint32_t frame) { return 89 * frame / 73; }

std::vector<std::int16_t> media_tone_block(std::uint32_t frame) {
    std::vector<std::int16_t> block;
    block.reserve(2 * kToneFramesPerVideoFrame);
    const auto sample = [](double hz, double t) {
        const double value = std::sin(2 * std::numbers::pi * hz * t) * 0.2 * 32767.0;
        return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
    };
    for (std::uint32_t l = 0; l < kToneFramesPerVideoFrame; ++l) {
        // Time counts from the first block, so the sine runs on across blocks: block 1 starts at
        // 1600 / 48000 s.
        const double t = double(std::uint64_t{kToneFramesPerVideoFrame} * frame + l) / 48'000.0;
        block.push_back(sample(440, t));
        block.push_back(sample(660, t));
    }
    return block;
}

}  // namespace brivanta::cli_heavy
