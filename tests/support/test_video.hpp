#pragma once
// Writes small lossless test videos (FFV1; the container follows the file's extension: .mkv, .mov) so that decoded frames equal the pixels a
// test drew, for the tests of the video reader and the GIF export.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace brivanta::testing {

struct TestVideoFrame {
    std::vector<std::uint8_t> bgrx;  // width × height × 4
};

// `rotation`: clockwise degrees recorded in the stream's display matrix (0, 90, 180, 270).
void write_test_video(const std::filesystem::path& path, int width, int height, int fps,
                      const std::vector<TestVideoFrame>& frames, int rotation = 0);

}  // namespace brivanta::testing
