/*
 * Turns two typed texts into a raster size, or into the message to show instead. Each side is read
 * as a plain decimal number, then both are checked against the side limits, and last their product
 * is checked against the pixel limit.
 */
#include "viewer/svg_raster_size.hpp"

#include <cstdint>
#include <optional>

#include "text/unicode.hpp"

namespace brivanta::viewer {

namespace {

const core::BilingualText kRange{"宽高须为1–65535的整数。", "Width and height must be integers from 1 to 65535."};
const core::BilingualText kPixels{"栅格尺寸不能超过3200万像素。", "The raster size must not exceed 32 million pixels."};

std::optional<std::uint32_t> read_number(std::string_view typed) {
    // White space around the number is dropped; inside it, it is refused like any other letter.
    const auto pieces = text::split_white_space(typed);
    if (pieces.size() != 1) return std::nullopt;
    std::string_view text = pieces.front();
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so value stays under 2^32 and the next multiplication cannot
        // overflow 64 bits, however long the text is.
        if (value > 0xFFFF'FFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::variant<image::SvgRasterSize, core::BilingualText> parse_svg_raster_size(std::string_view width, std::string_view height) {
    const auto w = read_number(width);
    if (!w) return kRange;
    const auto h = read_number(height);
    if (!h) return kRange;
    if (*w == 0 || *h == 0 || *w > 65'535 || *h > 65'535) return kRange;
    // 8000 × 4000 is exactly 32,000,000 and passes; 8000 × 4001 does not.
    if (static_cast<std::uint64_t>(*w) * *h > 32'000'000) return kPixels;
    return image::SvgRasterSize{*w, *h};
}

}  // namespace brivanta::viewer
