#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

// The media playback self-test's generated material: 320 × 240 test frames whose grey patch
// carries a level the decoded frame gives back, their constant and variable frame times, and the
// stereo tone of the sample with sound.
namespace brivanta::cli_heavy {

inline constexpr std::uint32_t kMediaWidth = 320, kMediaHeight = 240;
inline constexpr std::size_t kMediaFrameBytes = std::size_t{kMediaWidth} * kMediaHeight * 4;
inline constexpr std::uint32_t kMediaConstantFrames = 90, kMediaVariableFrames = 74;
inline constexpr std::uint32_t kToneFramesPerVideoFrame = 1600;

// Bytes B, G, R, A: the grey patch (2·level + 40) top left, the green bar that moves with the
// level, a background that shades by 40-pixel tiles.
std::vector<std::uint8_t> render_media_test_frame(std::uint32_t level);
// The mean green byte of the 32 × 32 block at (16, 16): the level's grey.
std::uint32_t measure_patch_level(std::span<const std::uint8_t> frame);

// Frame i of 30 a second starts at i·10⁹/30 ns.
std::chrono::nanoseconds constant_rate_start(std::uint32_t frame);
// 0, 40 ms, then 120 + 80k and 140 + 80k ms for k = 0 … 35.
std::vector<std::chrono::nanoseconds> variable_rate_starts();
// The level of variable-rate frame k: 89·k/73.
std::uint32_t variable_rate_level(std::uint32_t frame);

// 1600 stereo sample frames of video frame i: 440 Hz left, 660 Hz right at a fifth of full scale.
std::vector<std::int16_t> media_tone_block(std::uint32_t frame);

}  // namespace brivanta::cli_heavy
