#include "image/encoders/bmp.hpp"

namespace brivanta::image {

namespace {

void put_le(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

core::Result<std::vector<std::uint8_t>> encode_bmp_rgb(std::uint32_t width, std::uint32_t height,
                                                       std::span<const std::uint8_t> rgb) {
    const std::uint64_t row_bytes = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t pixel_bytes = row_bytes * height;
    const std::uint64_t file_bytes = 54 + pixel_bytes;
    // The header stores sizes in 32 bits and the sides as signed 32-bit numbers.
    if (width > 0x7fffffff || height > 0x7fffffff || file_bytes > 0xffffffff) {
        return core::Error::bad_input({"BMP 尺寸超出格式的 32 位上限", "BMP: the image exceeds the format's 32-bit size fields"});
    }
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(file_bytes));
    out.push_back('B');
    out.push_back('M');
    put_le(out, file_bytes, 4);
    put_le(out, 0, 4);   // reserved
    put_le(out, 54, 4);  // pixel data offset
    put_le(out, 40, 4);  // BITMAPINFOHEADER
    put_le(out, width, 4);
    put_le(out, height, 4);  // positive: rows bottom to top
    put_le(out, 1, 2);       // planes
    put_le(out, 24, 2);      // bits per pixel
    put_le(out, 0, 4);       // BI_RGB
    put_le(out, pixel_bytes, 4);
    put_le(out, 0, 4);  // horizontal resolution
    put_le(out, 0, 4);  // vertical resolution
    put_le(out, 0, 4);  // colours used
    put_le(out, 0, 4);  // important colours
    const std::size_t padding = static_cast<std::size_t>(row_bytes - std::uint64_t{width} * 3);
    for (std::uint32_t y = height; y-- > 0;) {
        const std::uint8_t* row = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (std::uint32_t x = 0; x < width; ++x) {
            out.push_back(row[x * 3 + 2]);
            out.push_back(row[x * 3 + 1]);
            out.push_back(row[x * 3]);
        }
        out.insert(out.end(), padding, 0);
    }
    return out;
}

}  // namespace brivanta::image
