#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace brivanta::recording {

// One frame of interleaved stereo float audio.
struct StereoFrame {
    float left = 0;
    float right = 0;
    friend bool operator==(const StereoFrame&, const StereoFrame&) = default;
};

// What one pull of a streaming audio converter returns.
struct StreamBlock {
    std::vector<StereoFrame> frames;
    std::uint64_t first_frame = 0;  // the stream index of frames[0]: what was returned before
    bool needs_input = false;       // nothing more can be made until more input is pushed
    bool drained = false;           // the input ended and every output frame has been returned
};

// What the converters share: frame counts scaled by a rate in 128 bits (any 64-bit count times a
// 32-bit rate fits), rounded half up; output samples clamped to the float range; unusable input
// samples taken as silence.
__extension__ using WideFrameCount = unsigned __int128;

inline WideFrameCount scaled_half_up(std::uint64_t frames, std::uint64_t num, std::uint64_t den) {
    return (static_cast<WideFrameCount>(frames) * num + den / 2) / den;
}

inline float clamped_sample(double value) {
    constexpr double kFloatMax = 3.4028235e38;
    return static_cast<float>(std::clamp(value, -kFloatMax, kFloatMax));
}

inline float finite_or_zero(float sample) { return std::isfinite(sample) ? sample : 0.0f; }

}  // namespace brivanta::recording
