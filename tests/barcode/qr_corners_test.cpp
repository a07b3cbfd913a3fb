/*
 * Checks that QR corners are divided by the scale and then moved by the offset: 4 / 0.5 + 10 = 18
 * and 6 / 0.5 + 20 = 32.
 */
#include <gtest/gtest.h>

#include "barcode/qr/corners.hpp"

namespace brivanta::barcode {
namespace {

using core::PointF;

TEST(UnscaleQrCorners, MapsBackIntoTheSourceImage) {
    const auto corners = unscale_qr_corners({{{4, 6}, {-2, 0}, {100, 7}, {0, 0}}}, 0.5F, 10, 20);
    const std::array<PointF, 4> want = {{{18, 32}, {6, 20}, {210, 34}, {10, 20}}};
    EXPECT_EQ(corners, want);
    EXPECT_EQ(unscale_qr_corners({{{3, 3}, {3, 3}, {3, 3}, {3, 3}}}, 2.0F, 0, 0)[0],
              (PointF{1.5F, 1.5F}));
}

}  // namespace
}  // namespace brivanta::barcode
