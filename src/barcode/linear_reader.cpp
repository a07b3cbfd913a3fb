#include "barcode/linear_reader.hpp"

#include <vector>

#include "barcode/zxing_plugin.hpp"

namespace brivanta::barcode {

const char* barcode_format_name(BarcodeFormat format) {
    switch (format) {
    case BarcodeFormat::Code128:
        return "Code 128";
    case BarcodeFormat::Code39:
        return "Code 39";
    case BarcodeFormat::Ean13:
        return "EAN-13";
    case BarcodeFormat::Ean8:
        return "EAN-8";
    case BarcodeFormat::UpcA:
        return "UPC-A";
    case BarcodeFormat::UpcE:
        return "UPC-E";
    case BarcodeFormat::Itf:
        return "ITF";
    }
    return "";
}

LinearReader::LinearReader(std::span<const bool, kBarcodeFormatCount> wanted) {
    for (std::size_t i = 0; i < kBarcodeFormatCount; ++i) {
        if (wanted[i]) formats_ |= 1 << i;
    }
}

std::optional<LineReading> LinearReader::read(std::span<const std::uint8_t> bits) const {
    // Without the reader there is no reading, as when it fails on a line.
    if (!load_zxing_plugin()) return std::nullopt;
    const auto& zxing = zxing_plugin();
    // The reader takes the line as a one-row image, already black and white.
    std::vector<std::uint8_t> row(bits.size());
    for (std::size_t i = 0; i < bits.size(); ++i)
        row[i] = bits[i] != 0 ? 0 : 255;
    const ZxingResults results(
        zxing.lumetra_zxing_read_line(row.data(), static_cast<int>(row.size()), formats_));
    // The reader's own fault on one line costs that line only.
    if (!results || zxing.lumetra_zxing_count(results.get()) == 0) return std::nullopt;
    LumetraZxingSymbol symbol{};
    zxing.lumetra_zxing_symbol(results.get(), 0, &symbol);
    if (symbol.valid == 0) return std::nullopt;
    std::size_t size = 0;
    const char* text = zxing.lumetra_zxing_text(results.get(), 0, nullptr, &size);
    if (text == nullptr) return std::nullopt;
    LineReading reading;
    reading.text.assign(text, size);
    if (symbol.format >= 0) reading.format = static_cast<BarcodeFormat>(symbol.format);
    reading.first = symbol.corners[0];
    reading.last = symbol.corners[2];
    reading.on_line = symbol.corners[1] == 0 && symbol.corners[3] == 0;
    return reading;
}

} // namespace brivanta::barcode
