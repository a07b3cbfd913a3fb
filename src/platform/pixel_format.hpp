#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brivanta::platform {

// The order of a pixel's bytes in the images the display sends and receives.
enum class ByteOrder : std::uint8_t { LsbFirst, MsbFirst };

// How the display lays out a pixel of the root's depth in its pixmaps and in the images that carry
// them to and from the CPU. On X11: the setup's image byte order, its pixmap format for the root
// depth, and the root visual's class and colour masks.
struct PixelFormat {
    std::uint8_t depth = 0;
    std::uint8_t bits_per_pixel = 0;    // 0 when the display lists no format for the depth
    std::uint8_t scanline_pad_bits = 0; // every image row is padded to a multiple of this
    bool true_colour = false;           // pixel bits are intensities, not colour-map entries
    std::uint32_t red_mask = 0;
    std::uint32_t green_mask = 0;
    std::uint32_t blue_mask = 0;
    ByteOrder byte_order = ByteOrder::LsbFirst;
};

// Why pixels of `format` cannot be taken as B, G, R, x bytes (in English, the words a refusal
// shows); nothing when they can. They can only as 32-bit little-endian pixels of depth 24 or 32
// from a true-colour visual, red in bits 16-23, green in 8-15 and blue in 0-7, with rows that need
// no padding. A 10-bit-per-channel root (depth 30) is refused: its bytes would read as wrong
// colours.
std::optional<std::string> bgrx_format_fault(const PixelFormat& format);

} // namespace brivanta::platform
