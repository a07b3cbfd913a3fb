#pragma once

#include <cstdint>
#include <vector>

// Multi-page files for the viewer's tests, written byte by byte from the formats' layouts.
namespace brivanta::viewer::page_fixture {

// The colour of every pixel of TIFF page `page`, as R, G, B: each page its own.
inline std::uint8_t page_red(std::uint32_t page) { return static_cast<std::uint8_t>(30 + 50 * page); }
inline std::uint8_t page_green(std::uint32_t page) { return static_cast<std::uint8_t>(200 - 35 * page); }
inline std::uint8_t page_blue(std::uint32_t page) { return static_cast<std::uint8_t>(90 + 7 * page); }

// A classic little-endian TIFF of `pages` uncompressed 8-bit RGB pages in one strip each; page i
// is (width + i) × height, filled with its colour, except pixel (0, 0), which is white.
inline std::vector<std::uint8_t> multipage_tiff(std::uint32_t pages, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 0, 0, 0, 0};
    const auto put16 = [&out](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xffff);
        put16(v >> 16);
    };
    const auto patch32 = [&out](std::size_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) out[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    std::size_t link = 4; // where the offset of the next directory goes
    for (std::uint32_t page = 0; page < pages; ++page) {
        const std::uint32_t w = width + page, h = height;
        // The page's data first: BitsPerSample's three values, then the pixels.
        const auto bits_at = static_cast<std::uint32_t>(out.size());
        put16(8), put16(8), put16(8);
        const auto pixels_at = static_cast<std::uint32_t>(out.size());
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const bool corner = x == 0 && y == 0;
                out.push_back(corner ? 255 : page_red(page));
                out.push_back(corner ? 255 : page_green(page));
                out.push_back(corner ? 255 : page_blue(page));
            }
        if (out.size() % 2) out.push_back(0);
        patch32(link, static_cast<std::uint32_t>(out.size()));
        const std::uint32_t entries[][4] = {
            {256, 4, 1, w}, {257, 4, 1, h}, {258, 3, 3, bits_at}, {259, 3, 1, 1}, {262, 3, 1, 2},
            {273, 4, 1, pixels_at}, {277, 3, 1, 3}, {278, 4, 1, h}, {279, 4, 1, w * h * 3}, {284, 3, 1, 1},
        };
        put16(static_cast<std::uint32_t>(std::size(entries)));
        for (const auto& e : entries) {
            put16(e[0]), put16(e[1]), put32(e[2]);
            if (e[1] == 3 && e[2] == 1) put16(e[3]), put16(0);
            else put32(e[3]);
        }
        link = out.size();
        put32(0);
    }
    return out;
}

}  // namespace brivanta::viewer::page_fixture
