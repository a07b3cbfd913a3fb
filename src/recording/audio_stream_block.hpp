#pragma once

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

}  // namespace brivanta::recording
