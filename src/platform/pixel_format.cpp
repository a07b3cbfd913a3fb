#include "platform/pixel_format.hpp"

#include <fmt/format.h>

namespace brivanta::platform {

std::optional<std::string> bgrx_format_fault(const PixelFormat& format) {
    if (format.byte_order != ByteOrder::LsbFirst) return "the display is big-endian";
    if (format.depth != 24 && format.depth != 32)
        return fmt::format("the root depth is {}", format.depth);
    if (format.bits_per_pixel != 32) return "the root pixels are not 32 bits wide";
    // Rows of 32-bit pixels are already a multiple of 32 bits; a wider pad would put bytes between
    // rows.
    if (format.scanline_pad_bits == 0 || 32 % format.scanline_pad_bits != 0) {
        return fmt::format("the root rows are padded to {} bits", format.scanline_pad_bits);
    }
    if (!format.true_colour) return "the root visual is not true colour";
    if (format.red_mask != 0xff0000 || format.green_mask != 0xff00 || format.blue_mask != 0xff) {
        return fmt::format("the root colour masks are red {:#x}, green {:#x}, blue {:#x}",
                           format.red_mask, format.green_mask, format.blue_mask);
    }
    return std::nullopt;
}

} // namespace brivanta::platform
