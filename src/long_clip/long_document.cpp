#include "long_clip/long_document.hpp"

#include <algorithm>
#include <cstring>

namespace brivanta::long_clip {

core::Result<image::BgraImage> compose_long_image(const LongDocument& document) {
    if (document.width < 1 || document.width > kLongMaxSide || document.height < 1 || document.height > kLongMaxSide ||
        static_cast<std::uint64_t>(document.width) * document.height > kLongMaxPixels)
        return invalid_long_frame_error();
    image::BgraImage out;
    out.width = document.width;
    out.height = document.height;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    for (const LongStrip& strip : document.strips) {
        if (!strip.frame) continue;
        const image::BgraImage& src = *strip.frame;
        const image::PixelRect& r = strip.source;
        if (static_cast<std::uint64_t>(r.x) + r.width > src.width || static_cast<std::uint64_t>(r.y) + r.height > src.height)
            return core::Error::internal("长图条带超出其采集帧");
        // Clip the destination to the image; strips never reach outside, but a broken one must
        // not write past the buffer.
        const std::int64_t x0 = std::max<std::int64_t>(strip.dest_x, 0);
        const std::int64_t x1 = std::min<std::int64_t>(static_cast<std::int64_t>(strip.dest_x) + r.width, out.width);
        const std::int64_t y0 = std::max<std::int64_t>(strip.dest_y, 0);
        const std::int64_t y1 = std::min<std::int64_t>(static_cast<std::int64_t>(strip.dest_y) + r.height, out.height);
        if (x0 >= x1) continue;
        for (std::int64_t y = y0; y < y1; ++y) {
            const std::int64_t sy = r.y + (y - strip.dest_y);
            const std::int64_t sx = r.x + (x0 - strip.dest_x);
            std::memcpy(out.pixels.data() + (static_cast<std::size_t>(y) * out.width + static_cast<std::size_t>(x0)) * 4,
                        src.pixels.data() + (static_cast<std::size_t>(sy) * src.width + static_cast<std::size_t>(sx)) * 4,
                        static_cast<std::size_t>(x1 - x0) * 4);
        }
    }
    return out;
}

}  // namespace brivanta::long_clip

namespace brivanta::long_clip {

image::BgraImage long_document_thumbnail(const LongDocument& document, std::uint32_t max_width,
                                         std::uint32_t max_height) {
    image::BgraImage out;
    if (document.width == 0 || document.height == 0 || max_width == 0 || max_height == 0) return out;
    const double scale = std::min({1.0, static_cast<double>(max_width) / document.width,
                                   static_cast<double>(max_height) / document.height});
    out.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(document.width * scale));
    out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(document.height * scale));
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const auto dy = static_cast<std::int64_t>(static_cast<std::uint64_t>(y) * document.height / out.height);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const auto dx = static_cast<std::int64_t>(static_cast<std::uint64_t>(x) * document.width / out.width);
            for (const LongStrip& s : document.strips) {
                if (!s.frame || dx < s.dest_x || dx >= s.dest_x + static_cast<std::int64_t>(s.source.width) ||
                    dy < s.dest_y || dy >= s.dest_y + static_cast<std::int64_t>(s.source.height))
                    continue;
                const std::size_t from = (static_cast<std::size_t>(s.source.y + (dy - s.dest_y)) * s.frame->width +
                                          static_cast<std::size_t>(s.source.x + (dx - s.dest_x))) * 4;
                std::memcpy(out.pixels.data() + (static_cast<std::size_t>(y) * out.width + x) * 4,
                            s.frame->pixels.data() + from, 4);
                break;
            }
        }
    }
    return out;
}

}  // namespace brivanta::long_clip
