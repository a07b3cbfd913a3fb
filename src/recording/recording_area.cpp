/*
 * Decides whether a region can be recorded and returns its pixel count, refusing sides that are
 * too small, then sides that are too large, then too many pixels.
 */
#include "recording/recording_area.hpp"

#include <fmt/format.h>

namespace brivanta::recording {
namespace {

constexpr std::uint32_t kMaxWidth = 7680;
constexpr std::uint32_t kMaxHeight = 4320;
constexpr std::uint64_t kMaxPixels = 32'000'000;

}  // namespace

core::Result<std::uint64_t> check_recording_region(std::uint32_t width, std::uint32_t height) {
    if (width < 2 || height < 2)
        return core::Error::bad_input({"录屏区域太小，请至少选择 2×2 像素",
                                       "The recording area is too small; select at least 2×2 pixels"});
    if (width > kMaxWidth || height > kMaxHeight)
        return core::Error::bad_input({fmt::format("录屏暂支持最大 {}×{} 区域，请缩小范围", kMaxWidth, kMaxHeight),
                                       fmt::format("Recording supports areas up to {}×{}; select a smaller area", kMaxWidth, kMaxHeight)});
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
    // The side limits alone do not ensure this: 7680×4320 is 33,177,600 pixels and is refused,
    // while 7680×4166 is 31,994,880 and passes.
    if (pixels > kMaxPixels)
        return core::Error::bad_input({"录屏区域超过 3200 万像素，请缩小范围", "Recording area exceeds 32 megapixels; select a smaller area"});
    return pixels;
}

}  // namespace brivanta::recording
