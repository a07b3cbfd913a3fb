/*
 * Takes corner positions measured in an enlarged crop back to the image the crop came from.
 */
#include "barcode/qr/corners.hpp"

namespace brivanta::barcode {


std::array<core::PointF, 4> unscale_qr_corners(const std::array<QrCorner, 4>& corners,
                                                   float scale, std::uint32_t offset_x,
                                                   std::uint32_t offset_y) {
    std::array<core::PointF, 4> mapped;
    for (std::size_t i = 0; i < 4; ++i) {
        // Divides before adding, as the offset is in source pixels: 90 at scale 3, offset 40,
        // gives 70.
        mapped[i] = {static_cast<float>(corners[i].x) / scale + static_cast<float>(offset_x),
                     static_cast<float>(corners[i].y) / scale + static_cast<float>(offset_y)};
    }
    return mapped;
}

}  // namespace brivanta::barcode
