#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::barcode {

// One decoded QR code.
struct DecodedQrCode {
    // The payload bytes read as UTF-8, every invalid sequence replaced by U+FFFD; no ECI or
    // character-set hint is honoured.
    std::string text;
    // In pixels of the input image, in the QR code reader's corner order.
    std::array<std::pair<float, float>, 4> corners{};
};

// The mean of the code's four corners.
std::pair<float, float> qr_code_centre(const DecodedQrCode& code);

// Appends `code` unless a code with the same text already lies within an eighth of the new
// code's perimeter (Manhattan distance between centres): the same code reached twice.
void push_unique_qr_code(std::vector<DecodedQrCode>& list, DecodedQrCode code);

// Every QR code the image shows, small, large, inverted or several, in a stable order; empty when
// there is none. Transparent pixels count as white. Blocks the calling thread while its own
// scoped worker threads run.
std::vector<DecodedQrCode> decode_qr_codes(image::BgraImage image);

// The texts of `decode_qr_codes` joined by a blank line, or the error
// "未识别到二维码，请扩大选区并保留二维码周围空白" when there is no code.
core::Result<std::string> recognize_qr_text(image::BgraImage image);

} // namespace brivanta::barcode
