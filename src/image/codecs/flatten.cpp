/*
 * Composites pixels over white, either in place with four bytes kept a pixel or into a packed
 * three-byte row, with both paths sharing one rounding rule.
 */
#include "image/codecs/flatten.hpp"

namespace brivanta::image {

void flatten_alpha_onto_white(std::span<std::uint8_t> pixels) {
    // Rounded down to whole pixels, so 10 bytes give 8 and the last two stay untouched.
    const std::size_t whole = pixels.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        // Read before the loop overwrites it with 255. A black channel at alpha 128 becomes (0 +
        // 255 * 127 + 127) / 255 = 127.
        const std::uint8_t alpha = pixels[i + 3];
        pixels[i] = flatten_channel(pixels[i], alpha);
        pixels[i + 1] = flatten_channel(pixels[i + 1], alpha);
        pixels[i + 2] = flatten_channel(pixels[i + 2], alpha);
        pixels[i + 3] = 255;
    }
}

void flatten_row_onto_white(std::span<const std::uint8_t> bgra, std::span<std::uint8_t> bgr) {
    const std::size_t pixels = bgra.size() / 4;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t alpha = bgra[i * 4 + 3];
        bgr[i * 3] = flatten_channel(bgra[i * 4], alpha);
        bgr[i * 3 + 1] = flatten_channel(bgra[i * 4 + 1], alpha);
        bgr[i * 3 + 2] = flatten_channel(bgra[i * 4 + 2], alpha);
    }
}

}  // namespace brivanta::image
