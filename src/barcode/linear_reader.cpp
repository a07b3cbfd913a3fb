#include "barcode/linear_reader.hpp"

#include <array>
#include <exception>
#include <vector>

// Selects zxing-cpp's UTF-8 text interface.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace brivanta::barcode {
namespace {

constexpr std::array<ZXing::BarcodeFormat, kBarcodeFormatCount> kReaderFormats{
    ZXing::BarcodeFormat::Code128, ZXing::BarcodeFormat::Code39, ZXing::BarcodeFormat::EAN13,
    ZXing::BarcodeFormat::EAN8,    ZXing::BarcodeFormat::UPCA,   ZXing::BarcodeFormat::UPCE,
    ZXing::BarcodeFormat::ITF,
};

std::optional<BarcodeFormat> our_format(ZXing::BarcodeFormat format) {
    for (std::size_t i = 0; i < kReaderFormats.size(); ++i) {
        if (kReaderFormats[i] == format) return static_cast<BarcodeFormat>(i);
    }
    return std::nullopt;
}

}  // namespace

const char* barcode_format_name(BarcodeFormat format) {
    switch (format) {
    case BarcodeFormat::Code128: return "Code 128";
    case BarcodeFormat::Code39: return "Code 39";
    case BarcodeFormat::Ean13: return "EAN-13";
    case BarcodeFormat::Ean8: return "EAN-8";
    case BarcodeFormat::UpcA: return "UPC-A";
    case BarcodeFormat::UpcE: return "UPC-E";
    case BarcodeFormat::Itf: return "ITF";
    }
    return "";
}

LinearReader::LinearReader(std::span<const bool, kBarcodeFormatCount> wanted) {
    for (std::size_t i = 0; i < kBarcodeFormatCount; ++i) {
        if (wanted[i]) formats_ |= static_cast<int>(kReaderFormats[i]);
    }
}

std::optional<LineReading> LinearReader::read(std::span<const std::uint8_t> bits) const {
    // The reader takes the line as a one-row image, already black and white: the fixed threshold
    // keeps it exactly as given, and one sighting is enough because the caller merges sightings
    // over neighbouring lines itself.
    std::vector<std::uint8_t> row(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i) row[i] = bits[i] != 0 ? 0 : 255;
    const auto hints = ZXing::DecodeHints()
                           .setFormats(static_cast<ZXing::BarcodeFormat>(formats_))
                           .setTryHarder(false)
                           .setTryRotate(false)
                           .setTryDownscale(false)
                           .setBinarizer(ZXing::Binarizer::FixedThreshold)
                           .setMinLineCount(1)
                           .setMaxNumberOfSymbols(1);
    try {
        const ZXing::ImageView view(row.data(), static_cast<int>(row.size()), 1, ZXing::ImageFormat::Lum);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid()) return std::nullopt;
        const auto& position = result.position();
        LineReading reading;
        reading.text = result.text();
        reading.format = our_format(result.format());
        reading.first = position.topLeft().x;
        reading.last = position.topRight().x;
        reading.on_line = position.topLeft().y == 0 && position.topRight().y == 0;
        return reading;
    } catch (const std::exception&) {
        // The reader's own fault on one line costs that line only.
        return std::nullopt;
    }
}

}  // namespace brivanta::barcode
