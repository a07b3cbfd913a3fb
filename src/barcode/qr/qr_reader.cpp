#include "barcode/qr/qr_reader.hpp"

#include <exception>
#include <limits>

#include <unicode/unistr.h>

// Selects zxing-cpp's UTF-8 text interface; only the raw payload bytes are read here.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace brivanta::barcode {

std::string utf8_with_replacements(std::span<const std::uint8_t> bytes) {
    // ICU replaces each maximal ill-formed subsequence with one U+FFFD.
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::int32_t>(bytes.size())));
    std::string text;
    unicode.toUTF8String(text);
    return text;
}

std::vector<DecodedQrCode> read_qr_grey(std::span<const std::uint8_t> buffer, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t enlargement,
                                        std::uint32_t x0, std::uint32_t y0) {
    constexpr auto kIntMax = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    std::vector<DecodedQrCode> codes;
    if (width == 0 || height == 0 || width > kIntMax || height > kIntMax ||
        buffer.size() < static_cast<std::size_t>(width) * height) {
        return codes;
    }
    ZXing::Results results;
    try {
        // A fresh reader per call: zxing-cpp keeps no state between calls.
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const ZXing::ImageView view(buffer.data(), static_cast<int>(width),
                                    static_cast<int>(height), ZXing::ImageFormat::Lum);
        results = ZXing::ReadBarcodes(view, hints);
    } catch (const std::exception&) {
        // A failure inside the reader is one more code it could not read.
        return codes;
    }
    const auto scale = static_cast<float>(enlargement);
    for (const auto& result : results) {
        if (!result.isValid()) continue;
        DecodedQrCode code;
        code.text = utf8_with_replacements(result.bytes());
        const auto& position = result.position();
        for (std::size_t i = 0; i < 4; ++i) {
            code.corners[i] = {static_cast<float>(position[i].x) / scale + static_cast<float>(x0),
                               static_cast<float>(position[i].y) / scale + static_cast<float>(y0)};
        }
        push_unique_qr_code(codes, std::move(code));
    }
    return codes;
}

} // namespace brivanta::barcode
