// The code-reading plug-in the barcode area opens at its first read (barcode/zxing_plugin):
// everything that touches zxing-cpp, behind the C interface of barcode/plugin_interface.hpp.
// Which payloads are trusted and what the readings mean stay with the program.
#include "barcode/plugin_interface.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string>
#include <vector>

// Selects zxing-cpp's UTF-8 text interface.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#define LUMETRA_ZXING_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The line formats in the order of their codes.
constexpr std::array<ZXing::BarcodeFormat, 7> kLineFormats{
    ZXing::BarcodeFormat::Code128, ZXing::BarcodeFormat::Code39, ZXing::BarcodeFormat::EAN13,
    ZXing::BarcodeFormat::EAN8,    ZXing::BarcodeFormat::UPCA,   ZXing::BarcodeFormat::UPCE,
    ZXing::BarcodeFormat::ITF,
};

int code_of(ZXing::BarcodeFormat format) {
    for (std::size_t i = 0; i < kLineFormats.size(); ++i)
        if (kLineFormats[i] == format) return static_cast<int>(i);
    return -1;
}

} // namespace

struct LumetraZxingResults {
    ZXing::Results results;
    // The last text and bytes asked for, which the reader gives as values.
    std::string text;
    ZXing::ByteArray protocol;
    std::string sequence_id;
};

LUMETRA_ZXING_EXPORT int lumetra_zxing_plugin_version(void) { return LUMETRA_ZXING_PLUGIN_VERSION; }

LUMETRA_ZXING_EXPORT LumetraZxingResults* lumetra_zxing_read_qr(const std::uint8_t* grey, int width,
                                                                int height) {
    try {
        // A fresh reader per call: zxing-cpp keeps no state between calls.
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum);
        auto read = std::make_unique<LumetraZxingResults>();
        read->results = ZXing::ReadBarcodes(view, hints);
        return read.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

LUMETRA_ZXING_EXPORT LumetraZxingResults* lumetra_zxing_read_line(const std::uint8_t* line,
                                                                  int width, int formats) {
    try {
        ZXing::BarcodeFormats wanted;
        for (std::size_t i = 0; i < kLineFormats.size(); ++i)
            if ((formats & (1 << i)) != 0) wanted |= kLineFormats[i];
        // The fixed threshold keeps the line exactly as given, and one sighting is enough because
        // the caller merges sightings over neighbouring lines itself.
        const auto hints = ZXing::DecodeHints()
                               .setFormats(wanted)
                               .setTryHarder(false)
                               .setTryRotate(false)
                               .setTryDownscale(false)
                               .setBinarizer(ZXing::Binarizer::FixedThreshold)
                               .setMinLineCount(1)
                               .setMaxNumberOfSymbols(1);
        const ZXing::ImageView view(line, width, 1, ZXing::ImageFormat::Lum);
        auto read = std::make_unique<LumetraZxingResults>();
        read->results.push_back(ZXing::ReadBarcode(view, hints));
        return read.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

LUMETRA_ZXING_EXPORT std::size_t lumetra_zxing_count(const LumetraZxingResults* results) {
    return results->results.size();
}

LUMETRA_ZXING_EXPORT void lumetra_zxing_symbol(const LumetraZxingResults* results,
                                               std::size_t index, LumetraZxingSymbol* symbol) {
    const ZXing::Result& result = results->results.at(index);
    symbol->valid = result.isValid() ? 1 : 0;
    symbol->format = code_of(result.format());
    symbol->unknown_eci = result.contentType() == ZXing::ContentType::UnknownECI ? 1 : 0;
    symbol->has_eci = result.hasECI() ? 1 : 0;
    const auto& position = result.position();
    for (std::size_t i = 0; i < 4; ++i) {
        symbol->corners[2 * i] = position[i].x;
        symbol->corners[2 * i + 1] = position[i].y;
    }
    symbol->part_of_sequence = result.isPartOfSequence() ? 1 : 0;
    symbol->sequence_index = result.sequenceIndex();
    symbol->sequence_size = result.sequenceSize();
}

LUMETRA_ZXING_EXPORT const std::uint8_t*
lumetra_zxing_bytes(LumetraZxingResults* results, std::size_t index, int which, std::size_t* size) {
    *size = 0;
    try {
        const ZXing::Result& result = results->results.at(index);
        if (which == LUMETRA_ZXING_SEQUENCE_ID) {
            results->sequence_id = result.sequenceId();
            *size = results->sequence_id.size();
            return reinterpret_cast<const std::uint8_t*>(results->sequence_id.data());
        }
        if (which == LUMETRA_ZXING_ECI_PROTOCOL) {
            results->protocol = result.bytesECI();
            *size = results->protocol.size();
            return results->protocol.data();
        }
        *size = result.bytes().size();
        return result.bytes().data();
    } catch (const std::exception&) {
        return nullptr;
    }
}

LUMETRA_ZXING_EXPORT const char* lumetra_zxing_text(LumetraZxingResults* results, std::size_t index,
                                                    const char* character_set, std::size_t* size) {
    try {
        ZXing::Result& result = results->results.at(index);
        if (character_set != nullptr) result.setCharacterSet(character_set);
        results->text = result.text();
        *size = results->text.size();
        return results->text.c_str();
    } catch (const std::exception&) {
        return nullptr;
    }
}

LUMETRA_ZXING_EXPORT void lumetra_zxing_free(LumetraZxingResults* results) { delete results; }
