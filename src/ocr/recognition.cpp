#include "ocr/recognition.hpp"

#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/system_ocr.hpp"

namespace brivanta::ocr {

namespace {

ppocr::BgraView view_of(const image::BgraImage& image) {
    return {image.pixels.data(), image.pixels.size(), image.width, image.height};
}

} // namespace

core::Result<OcrProvider> parse_ocr_provider(std::string_view text) {
    if (text == "ppocr") return OcrProvider::Ppocr;
    if (text == "windows") return OcrProvider::Windows;
    return ocr_error(core::ErrorKind::bad_input, "OCR 提供者须为 ppocr 或 windows");
}

core::Result<OcrResult> recognize_text(image::BgraImage image, OcrProvider provider,
                                       OcrProfile profile, const core::Environment& environment,
                                       const core::CancelToken& token) {
    BRIVANTA_TRY_VOID(token.check());
    auto result = provider == OcrProvider::Windows
                      ? recognize_with_windows_ocr(std::move(image))
                      : ppocr::recognize_text_local(view_of(image), profile, environment, token);
    if (!result) return result;
    BRIVANTA_TRY_VOID(token.check());
    return result;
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
