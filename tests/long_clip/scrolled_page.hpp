#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/bgra_image.hpp"
#include "long_clip/long_frame.hpp"

namespace brivanta::long_clip::testing {

// A tall page whose rows all differ (blocks of 4 columns, too narrow for a chance match to look
// like a floating object, with B, G and R taken from different bits of a row-and-block hash),
// apart from runs of blank rows every 150 rows, as text pages have between paragraphs; frames are
// windows of it at known scroll offsets.
struct ScrolledPage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;

    static bool blank_row(std::uint32_t y) { return y % 150 >= 120; }

    static ScrolledPage make(std::uint32_t width, std::uint32_t height) {
        ScrolledPage page{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* p = page.pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
                if (blank_row(y)) {
                    p[0] = 250, p[1] = 248, p[2] = 245, p[3] = 255;
                    continue;
                }
                std::uint32_t v = y * 2654435761u ^ (x / 4) * 40503u;
                v ^= v >> 13;
                v *= 0x5bd1e995u;
                v ^= v >> 15;
                p[0] = static_cast<std::uint8_t>(v);
                p[1] = static_cast<std::uint8_t>(v >> 8);
                p[2] = static_cast<std::uint8_t>(v >> 16);
                p[3] = 255;
            }
        }
        return page;
    }

    // Rows [top, top + rows) as a frame.
    LongFrame frame(std::uint32_t top, std::uint32_t rows) const {
        auto f = std::make_shared<image::BgraImage>();
        f->width = width;
        f->height = rows;
        const auto begin = pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(top) * width * 4);
        f->pixels.assign(begin, begin + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(rows) * width * 4));
        return f;
    }

    // The same frame turned on its side: page row y becomes column y, so the page scrolls
    // horizontally.
    LongFrame sideways_frame(std::uint32_t left, std::uint32_t columns) const {
        auto f = std::make_shared<image::BgraImage>();
        f->width = columns;
        f->height = width;
        f->pixels.resize(static_cast<std::size_t>(columns) * width * 4);
        for (std::uint32_t c = 0; c < columns; ++c)
            for (std::uint32_t r = 0; r < width; ++r)
                std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(left + c) * width + r) * 4), 4,
                            f->pixels.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(r) * columns + c) * 4));
        return f;
    }
};

}  // namespace brivanta::long_clip::testing
