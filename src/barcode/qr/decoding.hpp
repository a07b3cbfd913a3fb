#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::barcode {

// One decoded QR code.
struct DecodedQrCode {
    // The payload as UTF-8 text. Each segment is read in its own character set: Kanji mode as
    // Shift-JIS, a byte segment after an ECI designator in the set the designator names, one
    // before any designator as Latin-1 (the standard's default); without any designator, byte
    // segments that are well-formed UTF-8 with a multi-byte character are UTF-8, Shift-JIS with
    // a byte that Latin-1 gives a C1 control is Shift-JIS. A character the named set does not
    // have becomes U+FFFD. A code whose ECI is unknown, or whose UTF-8 segment is not UTF-8, is
    // not listed: no text beats a wrong one.
    std::string text;
    // In pixels of the input image, in the QR code reader's corner order.
    std::array<std::pair<float, float>, 4> corners{};
    // One symbol of a structured-append message: the message split over up to 16 codes. Read
    // together they are joined into one code without this; a part whose others were not found
    // keeps it, so nobody takes its text for the whole message.
    struct SequencePart {
        int index = 0; // 0-based
        int count = 0;
        std::string id; // the parity byte, as the reader gives it
    };
    std::optional<SequencePart> sequence;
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

// The reader's answer to an image without a code: "未识别到二维码，请扩大选区并保留二维码周围空白".
core::Error no_qr_code_error();

// Why a read found no code: the code reader's own failure when it could not be loaded, else
// `no_qr_code_error`.
core::Error empty_qr_scan_error();

// The texts of `decode_qr_codes` in list order, or `empty_qr_scan_error` when there is no code.
core::Result<std::vector<std::string>> recognize_qr_texts(image::BgraImage image);

// Texts of several codes as one: joined by a blank line ("\n\n"), in order.
std::string join_qr_texts(std::span<const std::string> texts);

// `recognize_qr_texts` joined by `join_qr_texts`.
core::Result<std::string> recognize_qr_text(image::BgraImage image);

} // namespace brivanta::barcode
