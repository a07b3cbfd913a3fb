#pragma once

#include <tuple>
#include <vector>

#include "platform/screen_grab.hpp"

namespace brivanta::grab::testing {

// A screen snapshot held in memory, filled by a function of the pixel position; its fourth byte
// is 0 as on a real display, where it is padding.
class MemorySnapshot final : public platform::ScreenSnapshot {
public:
    template <class Fill>
    MemorySnapshot(std::uint32_t width, std::uint32_t height, Fill fill)
        : width_(width), height_(height), pixels_(std::size_t{width} * height * 4) {
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const auto [b, g, r] = fill(x, y);
                std::uint8_t* p = &pixels_[(std::size_t{y} * width + x) * 4];
                p[0] = b, p[1] = g, p[2] = r, p[3] = 0;
            }
        }
    }
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::size_t stride_bytes() const override { return std::size_t{width_} * 4; }
    std::uint8_t* data() override { return pixels_.data(); }

private:
    std::uint32_t width_, height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace brivanta::grab::testing
