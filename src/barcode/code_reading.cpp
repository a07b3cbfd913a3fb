/*
 * Reads an image's QR codes and, only when that gives an error, scans the same pixels for
 * one-dimensional barcodes. Nearby sightings with equal text and format count once, while equal
 * barcodes further apart each keep their text.
 */
#include "barcode/code_reading.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "barcode/barcode_scan.hpp"
#include "barcode/qr/decoding.hpp"

namespace brivanta::barcode {
namespace {

// Whether `b` is another sighting of `a`: same text and format, its location line's centre within
// half a code's length of `a`'s (rows whose threshold differs read the ends a pixel apart).
bool same_barcode(const BarcodeResult& a, const BarcodeResult& b) {
    if (a.text != b.text || a.format != b.format) return false;
    const double length = std::max(std::abs(a.x2 - a.x1) + std::abs(a.y2 - a.y1), std::abs(b.x2 - b.x1) + std::abs(b.y2 - b.y1));
    // Compares midpoints: lines from x 100 to 300 at y 50 and from 101 to 301 at y 60 are 200 long
    // and 1 + 10 = 11 apart, under 100, so they match.
    const double distance = std::abs((a.x1 + a.x2) - (b.x1 + b.x2)) / 2 + std::abs((a.y1 + a.y2) - (b.y1 + b.y2)) / 2;
    return distance < length / 2;
}

}  // namespace

core::Result<std::vector<std::string>> recognize_code_texts(image::BgraImage image,
                                                           const core::CancelToken& cancel) {
    auto shared = std::make_shared<const image::BgraImage>(std::move(image));
    // Passes a copy, since the barcode scan may still need the pixels.
    auto qr = recognize_qr_texts(*shared);
    if (qr) return qr;
    BRIVANTA_TRY_VOID(cancel.check());
    BarcodeScanRequest request;
    request.source = shared;
    request.formats.fill(true);
    request.inverted = true;
    request.cancel = cancel;
    BRIVANTA_TRY(const BarcodeScanReport report, scan_barcodes(request));
    // A cancelled scan still returns a report, so without this check its partial results would
    // pass as a full answer.
    BRIVANTA_TRY_VOID(cancel.check());
    if (report.results.empty()) return qr.error();
    std::vector<const BarcodeResult*> kept;
    std::vector<std::string> texts;
    for (const auto& result : report.results) {
        if (std::any_of(kept.begin(), kept.end(), [&](const BarcodeResult* seen) { return same_barcode(*seen, result); })) {
            continue;
        }
        kept.push_back(&result);
        texts.push_back(result.text);
    }
    return texts;
}

core::Result<std::string> recognize_code_text(image::BgraImage image, const core::CancelToken& cancel) {
    BRIVANTA_TRY(const auto texts, recognize_code_texts(std::move(image), cancel));
    return join_qr_texts(texts);
}

}  // namespace brivanta::barcode
