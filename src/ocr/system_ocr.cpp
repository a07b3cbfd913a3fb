#include "ocr/system_ocr.hpp"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace brivanta::ocr {

namespace {

struct TesseractDeleter {
    void operator()(tesseract::TessBaseAPI* api) const {
        api->End();
        delete api;
    }
};

core::Error no_language_pack() {
    return core::Error::unavailable(
        {"Windows 尚未安装可用 OCR 语言包，请在系统语言设置中安装中文或英文识别功能",
         "No Windows OCR language pack is installed; install Chinese or English recognition in the "
         "system language "
         "settings"});
}

// Chinese and English together when both are installed, else whichever is. The languages are
// listed from an English engine first, so a missing data file is never opened (Tesseract would
// complain about it on standard error).
std::unique_ptr<tesseract::TessBaseAPI, TesseractDeleter> open_engine() {
    std::unique_ptr<tesseract::TessBaseAPI, TesseractDeleter> api(new tesseract::TessBaseAPI());
    if (api->Init(nullptr, "eng") != 0) {
        api.reset(new tesseract::TessBaseAPI());
        if (api->Init(nullptr, "chi_sim") != 0) return nullptr;
        return api;
    }
    std::vector<std::string> languages;
    api->GetAvailableLanguagesAsVector(&languages);
    if (std::find(languages.begin(), languages.end(), "chi_sim") == languages.end()) return api;
    api.reset(new tesseract::TessBaseAPI());
    if (api->Init(nullptr, "chi_sim+eng") != 0) return nullptr;
    return api;
}

std::string owned_text(char* text) {
    std::unique_ptr<char[]> owner(text);
    std::string value = text ? text : "";
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

} // namespace

void composite_over_white(image::BgraImage& image) {
    const std::size_t whole = image.pixels.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const unsigned alpha = image.pixels[i + 3];
        for (std::size_t k = 0; k < 3; ++k) {
            image.pixels[i + k] = static_cast<std::uint8_t>(
                (image.pixels[i + k] * alpha + (255 - alpha) * 255 + 127) / 255);
        }
        image.pixels[i + 3] = 255;
    }
}

void bgra_to_luma(std::span<const std::uint8_t> pixels, std::size_t stride,
                  std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; stride >= 3 && i + stride <= pixels.size(); i += stride) {
        out.push_back(static_cast<std::uint8_t>(
            (29u * pixels[i] + 150u * pixels[i + 1] + 77u * pixels[i + 2]) >> 8));
    }
}

std::optional<OcrBox> union_word_boxes(const std::vector<OcrWord>& words, std::uint32_t width,
                                       std::uint32_t height) {
    std::vector<OcrBox> boxes;
    for (const auto& word : words) {
        if (!box_fits_within(word.box, width, height)) return std::nullopt;
        boxes.push_back(word.box);
    }
    return union_boxes(boxes);
}

core::Result<OcrResult> recognize_with_windows_ocr(image::BgraImage image) {
    if (!image.has_consistent_size() || image.width == 0 || image.height == 0) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "识别图像无效");
    }
    composite_over_white(image);
    auto api = open_engine();
    if (!api) return no_language_pack();
    std::vector<std::uint8_t> luma;
    luma.reserve(std::size_t{image.width} * image.height);
    bgra_to_luma(image.pixels, 4, luma);
    api->SetImage(luma.data(), static_cast<int>(image.width), static_cast<int>(image.height), 1,
                  static_cast<int>(image.width));
    if (api->Recognize(nullptr) != 0) return core::Error::internal("系统 OCR 识别失败");

    OcrResult result;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    if (!it) return result;
    std::vector<OcrWord> line_words;
    std::string line_text;
    const auto finish_line = [&] {
        const std::uint64_t index = result.lines.size();
        for (auto& word : line_words) {
            word.line_index = index;
            result.boxes.push_back(word.box);
            result.words.push_back(word);
        }
        result.lines.push_back({line_text, union_word_boxes(line_words, image.width, image.height),
                                std::nullopt, false});
        line_words.clear();
    };
    do {
        if (it->Empty(tesseract::RIL_WORD)) continue;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
            line_text = owned_text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        }
        int left = 0, top = 0, right = 0, bottom = 0;
        std::string text = owned_text(it->GetUTF8Text(tesseract::RIL_WORD));
        if (!text.empty() && it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) {
            const auto u = [](int v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
            line_words.push_back({text,
                                  {u(left), u(top), u(right - left), u(bottom - top)},
                                  0,
                                  std::nullopt,
                                  false});
        }
        if (it->IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
            !line_text.empty())
            finish_line();
    } while (it->Next(tesseract::RIL_WORD));
    result.text = join_line_texts(result.lines);
    return result;
}

} // namespace brivanta::ocr
