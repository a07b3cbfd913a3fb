/*
 * Checks that the encoder's own error text is kept, placed after the fixed English prefix and a
 * colon.
 */
#include <gtest/gtest.h>

#include "barcode/qr/encode_error.hpp"

namespace brivanta::barcode {
namespace {

TEST(QrEncodeError, EncoderErrorFollowsThePrefix) {
    EXPECT_EQ(qr_encode_error_text("data too long").en,
              "QR content exceeds encoder capacity or cannot be encoded: data too long");
}

}  // namespace
}  // namespace brivanta::barcode
