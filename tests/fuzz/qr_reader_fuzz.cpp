// fuzz-links: lumetra_barcode
// Feeds arbitrary small images to the QR reader: the first byte gives the width (1 to 128), the
// rest are grey pixel values, row by row (a partial last row is dropped). Every image must end in
// a list of codes, most often empty, never a crash or a hang.
#include <cstddef>
#include <cstdint>

#include "barcode/qr/decoding.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint32_t width = data[0] % 128 + 1;
    const auto height = static_cast<std::uint32_t>((size - 1) / width);
    if (height == 0) return 0;
    brivanta::image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.reserve(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        const std::uint8_t grey = data[1 + i];
        image.pixels.insert(image.pixels.end(), {grey, grey, grey, 255});
    }
    (void)brivanta::barcode::decode_qr_codes(std::move(image));
    return 0;
}
