/*
 * Checks captured BGRA frames and derives what the long image code works on: grey lines, crops of
 * those lines and pixel rectangles. The grey conversion folds both scroll directions into one
 * layout, so cropping it needs no direction. The copying functions check no bounds: a rectangle
 * has to lie inside its source before they are called.
 */
#include "long_clip/long_frame.hpp"

#include <cstring>

namespace brivanta::long_clip {

bool long_frame_is_valid(const image::BgraImage& frame) {
    if (frame.width < 1 || frame.width > kLongMaxSide || frame.height < 1 || frame.height > kLongMaxSide)
        return false;
    // The pixel cap binds long before both sides reach their limit: a frame 65,535 wide may be at
    // most 488 rows high.
    if (static_cast<std::uint64_t>(frame.width) * frame.height > kLongMaxPixels) return false;
    return frame.has_consistent_size();
}

core::Error invalid_long_frame_error() {
    return core::Error::bad_input({"采集帧尺寸/像素长度无效，或超过 3200 万像素 / 65535 单边限制",
                                   "Invalid capture frame size or pixel length, or over 32 megapixels / 65535 px "
                                   "per side"});
}

std::shared_ptr<const GreyLines> grey_lines_of(const image::BgraImage& frame, bool horizontal) {
    auto grey = std::make_shared<GreyLines>();
    const std::uint32_t w = frame.width;
    const std::uint32_t h = frame.height;
    grey->line_length = horizontal ? h : w;
    grey->line_count = horizontal ? w : h;
    grey->bytes.resize(static_cast<std::size_t>(w) * h);
    const std::uint8_t* px = frame.pixels.data();
    std::uint8_t* out = grey->bytes.data();
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = px + (static_cast<std::size_t>(y) * w + x) * 4;
            // The weights add up to 4, so white gives 1020 >> 2 = 255 and the result fits a byte;
            // alpha is left out.
            const auto value = static_cast<std::uint8_t>((p[0] + 2 * p[1] + p[2]) >> 2);
            // Horizontal: line x holds column x, ordered top to bottom.
            const std::size_t at = horizontal ? static_cast<std::size_t>(x) * h + y : static_cast<std::size_t>(y) * w + x;
            // In a frame 3 wide and 2 high, the pixel at x = 1, y = 0 lands at 1 * 2 + 0 = 2 in
            // horizontal mode and at 0 * 3 + 1 = 1 in vertical mode.
            out[at] = value;
        }
    }
    return grey;
}

GreyLines crop_grey_lines(const GreyLines& grey, std::uint32_t cross_start, std::uint32_t axis_start,
                          std::uint32_t cross_length, std::uint32_t axis_length) {
    GreyLines crop;
    crop.line_length = cross_length;
    crop.line_count = axis_length;
    crop.bytes.resize(static_cast<std::size_t>(cross_length) * axis_length);
    for (std::uint32_t line = 0; line < axis_length; ++line) {
        // The source steps by the full line length and the target by the cropped one, so the crop
        // has no gaps.
        std::memcpy(crop.bytes.data() + static_cast<std::size_t>(line) * cross_length,
                    grey.bytes.data() + static_cast<std::size_t>(axis_start + line) * grey.line_length + cross_start,
                    cross_length);
    }
    return crop;
}

LongFrame copy_frame_rect(const image::BgraImage& frame, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                          std::uint32_t height) {
    auto copy = std::make_shared<image::BgraImage>();
    copy->width = width;
    copy->height = height;
    copy->pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t row = 0; row < height; ++row) {
        std::memcpy(copy->pixels.data() + static_cast<std::size_t>(row) * width * 4,
                    frame.pixels.data() + (static_cast<std::size_t>(y + row) * frame.width + x) * 4,
                    static_cast<std::size_t>(width) * 4);
    }
    return copy;
}

}  // namespace brivanta::long_clip
