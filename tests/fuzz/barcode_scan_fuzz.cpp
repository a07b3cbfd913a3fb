// fuzz-links: lumetra_barcode
// Feeds arbitrary small images to the 1-D barcode scan: the first byte gives the width (1 to 256)
// and the formats (its top bit asks for the inverted pass too), the rest are grey pixel values,
// row by row (a partial last row is dropped). Every image must end in a report or an error,
// never a crash or a hang, and every location line must lie inside the image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "barcode/barcode_scan.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brivanta;
    if (size < 3) return 0;
    const std::uint32_t width = data[1] + 1u;
    const auto height = static_cast<std::uint32_t>((size - 2) / width);
    if (height == 0) return 0;
    auto image = std::make_shared<image::BgraImage>();
    image->width = width;
    image->height = height;
    image->pixels.reserve(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
        const std::uint8_t grey = data[2 + i];
        image->pixels.insert(image->pixels.end(), {grey, grey, grey, 255});
    }
    barcode::BarcodeScanRequest request;
    request.source = image;
    for (std::size_t i = 0; i < request.formats.size(); ++i) request.formats[i] = (data[0] >> i) & 1;
    request.inverted = (data[0] & 0x80) != 0;
    const auto report = barcode::scan_barcodes(request);
    if (!report) return 0;
    for (const auto& result : report->results) {
        if (result.x1 < 0 || result.x2 > width - 1 || result.y1 < 0 || result.y2 > height - 1) std::abort();
    }
    return 0;
}
