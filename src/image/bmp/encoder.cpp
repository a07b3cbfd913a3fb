#include "image/bmp/encoder.hpp"

#include <array>
#include <vector>

#include "image/codecs/encoder.hpp"
#include "image/codecs/flatten.hpp"

namespace brivanta::image {

namespace {

constexpr std::size_t kHeaderBytes = 54;  // file header and BITMAPINFOHEADER

void put_le(std::span<std::uint8_t> out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::array<std::uint8_t, kHeaderBytes> bmp_header(std::uint32_t width, std::uint32_t height,
                                                  std::uint64_t pixel_bytes) {
    std::array<std::uint8_t, kHeaderBytes> header{};  // zero: reserved, resolutions, colour counts
    header[0] = 'B';
    header[1] = 'M';
    put_le(header, 2, kHeaderBytes + pixel_bytes, 4);
    put_le(header, 10, kHeaderBytes, 4);  // pixel data offset
    put_le(header, 14, 40, 4);            // BITMAPINFOHEADER
    put_le(header, 18, width, 4);
    put_le(header, 22, height, 4);  // positive: rows bottom to top
    put_le(header, 26, 1, 2);       // planes
    put_le(header, 28, 24, 2);      // bits per pixel
    put_le(header, 30, 0, 4);       // BI_RGB
    put_le(header, 34, pixel_bytes, 4);
    return header;
}

}  // namespace

Result<void> encode_bmp(const BgraImage& image, const BmpOptions& /*options*/, ByteWriter& out,
                        const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_layout(image.width, image.height, image.pixels));
    const std::uint64_t row_bytes = (static_cast<std::uint64_t>(image.width) * 3 + 3) & ~std::uint64_t{3};
    const std::uint64_t pixel_bytes = row_bytes * image.height;
    // The header stores sizes in 32 bits and the sides as signed 32-bit numbers.
    if (image.width > 0x7fffffff || image.height > 0x7fffffff || kHeaderBytes + pixel_bytes > 0xffffffff) {
        return core::Error::bad_input({"BMP 尺寸超出格式的 32 位上限", "BMP: the image exceeds the format's 32-bit size fields"});
    }
    BRIVANTA_TRY_VOID(out.write(bmp_header(image.width, image.height, pixel_bytes)));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(row_bytes), 0);  // the padding stays 0
    const std::size_t stride = std::size_t{image.width} * 4;
    for (std::uint32_t y = image.height; y-- > 0;) {
        if (cancel.is_cancelled()) return encoding_cancelled();
        flatten_row_onto_white(std::span(image.pixels).subspan(y * stride, stride), row);
        BRIVANTA_TRY_VOID(out.write(row));
    }
    return out.flush();
}

}  // namespace brivanta::image
