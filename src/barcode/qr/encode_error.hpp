#pragma once

#include <string_view>

#include "core/bilingual_text.hpp"

// QR generation's refusal, shown where the QR popup reports a code it could not make.
namespace brivanta::barcode {

// The QR encoder's own error after the fixed prefix.
core::BilingualText qr_encode_error_text(std::string_view encoder_error);

}  // namespace brivanta::barcode
