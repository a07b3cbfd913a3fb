#pragma once
// A picture source for recording tests whose every frame differs from the one before and whose
// channels vary differently over x, y and the frame number. `fail_after` frames read, the source
// fails (a capture lost mid-take).
#include <limits>
#include <vector>

#include "recording/recording_session.hpp"

namespace brivanta::testing {

class MovingBarsFrames final : public recording::FrameSource {
public:
    MovingBarsFrames(std::uint32_t width, std::uint32_t height,
                     std::uint32_t fail_after = std::numeric_limits<std::uint32_t>::max())
        : width_(width), height_(height), fail_after_(fail_after) {}

    core::Result<void> read(std::vector<std::uint8_t>& bgra) override {
        if (frame_ >= fail_after_) return std::unexpected(core::Error::unavailable({"画面丢失", "The capture was lost"}));
        bgra.assign(static_cast<std::size_t>(width_) * height_ * 4, 255);
        for (std::uint32_t y = 0; y < height_; ++y)
            for (std::uint32_t x = 0; x < width_; ++x) {
                std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width_ + x) * 4];
                p[0] = static_cast<std::uint8_t>(x + frame_ * 4);
                p[1] = static_cast<std::uint8_t>(y * 2);
                p[2] = static_cast<std::uint8_t>(frame_ * 7);
            }
        ++frame_;
        return {};
    }

private:
    std::uint32_t width_, height_, fail_after_;
    std::uint32_t frame_ = 0;
};

}  // namespace brivanta::testing
