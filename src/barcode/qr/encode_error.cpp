/*
 * Joins the encoder's untranslated message to a Chinese and an English prefix.
 */
#include "barcode/qr/encode_error.hpp"

#include <string>

namespace brivanta::barcode {

// Copies the view first, since `+` cannot join a literal to a string_view.
core::BilingualText qr_encode_error_text(std::string_view encoder_error) {
    const std::string detail(encoder_error);
    return {"二维码内容超出编码容量或无法编码：" + detail,
            "QR content exceeds encoder capacity or cannot be encoded: " + detail};
}

}  // namespace brivanta::barcode
