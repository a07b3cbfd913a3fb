#pragma once
// The frames the video tests draw: a blue-to-green gradient background with a red square that
// moves right by 3 px a frame, so that every frame differs and every channel varies.
#include <cstdint>
#include <vector>

#include "support/test_video.hpp"

namespace brivanta::testing {

inline TestVideoFrame moving_square_frame(int width, int height, int index) {
    TestVideoFrame f;
    f.bgrx.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &f.bgrx[static_cast<std::size_t>((y * width + x) * 4)];
            const bool square = x >= 3 * index && x < 3 * index + 12 && y >= 10 && y < 22;
            p[0] = square ? 60 : static_cast<std::uint8_t>(200 - y * 2);
            p[1] = square ? 40 : static_cast<std::uint8_t>(60 + x * 2);
            p[2] = square ? 220 : 30;
            p[3] = 0;
        }
    return f;
}

inline std::vector<TestVideoFrame> moving_square_frames(int width, int height, int count) {
    std::vector<TestVideoFrame> frames;
    for (int i = 0; i < count; ++i) frames.push_back(moving_square_frame(width, height, i));
    return frames;
}

}  // namespace brivanta::testing
