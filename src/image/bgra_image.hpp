#pragma once

#include <cstdint>
#include <vector>

namespace brivanta::image {

// The plain 8-bit image passed between capture, pins, tools, encoders and the history store:
// B, G, R, A bytes per pixel, straight alpha, rows packed top to bottom with no padding, so
// `pixels.size()` is exactly width × height × 4. Frames shared between threads travel as
// `std::shared_ptr<const BgraImage>` and are never written once shared.
struct BgraImage {
    std::vector<std::uint8_t> pixels;
    // Owned by whoever made the image (a live frame keeps its read-back time here as a double's
    // bits); 0 in every freshly made image and carried over unchanged by conversions.
    std::uint64_t extra = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // True when the buffer length matches the size exactly.
    bool has_consistent_size() const {
        return pixels.size() == static_cast<std::uint64_t>(width) * height * 4;
    }
};

}  // namespace brivanta::image
