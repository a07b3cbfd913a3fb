/*
 * Routes a recognition request to the chosen engine and checks for cancellation around the call.
 * Both entry points own the image they are given, and the local engine reads it through a view of
 * its pixels. Engine errors go back to the caller unchanged, while a cancel seen after a
 * successful run replaces the result.
 */
#include "ocr/recognition.hpp"

#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/ppocr/monospaced_rows.hpp"
#include "ocr/system_ocr.hpp"

namespace brivanta::ocr {

namespace {

// Borrows the pixels without copying, so the image must outlive the use of the view.
ppocr::BgraView view_of(const image::BgraImage& image) {
    return {image.pixels.data(), image.pixels.size(), image.width, image.height};
}

} // namespace

// The match is exact and case-sensitive; other text, the empty string included, gives a bad_input
// error.
core::Result<OcrProvider> parse_ocr_provider(std::string_view text) {
    if (text == "ppocr") return OcrProvider::Ppocr;
    if (text == "windows") return OcrProvider::Windows;
    return ocr_error(core::ErrorKind::bad_input, "OCR 提供者须为 ppocr 或 windows");
}

core::Result<OcrResult> recognize_text(image::BgraImage image, OcrProvider provider,
                                       OcrProfile profile, const core::Environment& environment,
                                       const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    if (provider == OcrProvider::Windows) {
        // The image is given away here and must not be read afterwards; the profile and
        // environment play no part on this path.
        auto result = recognize_with_windows_ocr(std::move(image));
        if (!result) return result;
        BRIVANTA_TRY_VOID(token.check());
        return result;
    }
    // The image parameter lives until the return, which keeps the view valid and its size
    // available for joining rows.
    BRIVANTA_TRY(OcrResult result,
                 ppocr::recognize_text_local(view_of(image), profile, environment, token));
    BRIVANTA_TRY_VOID(token.check());
    // Text reads each row of a terminal as one line; table recognition calls the engine itself
    // and keeps the detector's pieces, which are its cells.
    return ppocr::join_monospaced_rows(std::move(result), image.width, image.height);
}

core::Result<std::vector<OcrBox>> detect_text(image::BgraImage image, OcrProfile profile,
                                              const core::Environment& environment,
                                              const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    auto boxes = ppocr::detect_text_local(view_of(image), profile, environment, token);
    if (!boxes) return boxes;
    BRIVANTA_TRY_VOID(token.check());
    return boxes;
}

} // namespace brivanta::ocr
