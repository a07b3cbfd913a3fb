#pragma once

#include <array>
#include <cstdint>

#include "core/geometry.hpp"

namespace brivanta::barcode {

struct QrCorner {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Maps the corners of a QR code found in a scaled and offset search image back to the source
// image: x / scale + offset x, y / scale + offset y.
std::array<core::PointF, 4> unscale_qr_corners(const std::array<QrCorner, 4>& corners,
                                                   float scale, std::uint32_t offset_x,
                                                   std::uint32_t offset_y);

}  // namespace brivanta::barcode
