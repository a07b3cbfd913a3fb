/*
 * Recognises text with Tesseract, called through a library object that holds its functions. The
 * image is flattened onto white, reduced to one grey byte per pixel and given to an engine opened
 * for the installed languages. The result is then walked word by word: words gather until the last
 * one of a text line, when the line is closed and its words receive their line index. Engine and
 * iterator are freed through that library object, so it must outlive both.
 */
#include "ocr/system_ocr.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/tesseract_library.hpp"

namespace brivanta::ocr {

namespace {

// unique_ptr does not call its deleter for a null pointer, so an Engine made from nullptr may
// leave `tess` null.
struct EngineFree {
    const TesseractLibrary* tess;
    void operator()(TessBaseAPI* api) const {
        tess->end(api);
        tess->destroy(api);
    }
};
using Engine = std::unique_ptr<TessBaseAPI, EngineFree>;

struct IteratorFree {
    const TesseractLibrary* tess;
    void operator()(TessResultIterator* it) const { tess->iterator_delete(it); }
};

core::Error no_language_pack() {
    return core::Error::unavailable(
        {"Windows 尚未安装可用 OCR 语言包，请在系统语言设置中安装中文或英文识别功能",
         "No Windows OCR language pack is installed; install Chinese or English recognition in the "
         "system language "
         "settings"});
}

bool lists_language(const TesseractLibrary& tess, TessBaseAPI* api, std::string_view language) {
    char** languages = tess.available_languages(api);
    bool found = false;
    // The array ends with a null pointer. The names are compared in place, so the array may be
    // released only after the loop.
    for (char** at = languages; at && *at; ++at)
        found = found || language == *at;
    tess.delete_text_array(languages);
    return found;
}

// Chinese and English together when both are installed, else whichever is. The languages are
// listed from an English engine first, so a missing data file is never opened (Tesseract would
// complain about it on standard error).
Engine open_engine(const TesseractLibrary& tess) {
    const auto fresh = [&] { return Engine(tess.create(), {&tess}); };
    Engine api = fresh();
    if (!api) return nullptr;
    // Zero means success. After a failure the engine is replaced by a new one, not initialised a
    // second time.
    if (tess.init(api.get(), nullptr, "eng") != 0) {
        api = fresh();
        if (!api || tess.init(api.get(), nullptr, "chi_sim") != 0) return nullptr;
        return api;
    }
    // Without Chinese data the English engine already open is returned; otherwise a new one loads
    // both languages.
    if (!lists_language(tess, api.get(), "chi_sim")) return api;
    api = fresh();
    if (!api || tess.init(api.get(), nullptr, "chi_sim+eng") != 0) return nullptr;
    return api;
}

std::string owned_text(const TesseractLibrary& tess, char* text) {
    // The text is copied before the library's buffer is released; null becomes an empty string.
    std::string value = text ? text : "";
    tess.delete_text(text);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
        value.pop_back();
    return value;
}

} // namespace

void composite_over_white(image::BgraImage& image) {
    // Rounds down to whole pixels, so up to three stray bytes at the end stay untouched.
    const std::size_t whole = image.pixels.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const unsigned alpha = image.pixels[i + 3];
        for (std::size_t k = 0; k < 3; ++k) {
            // Adding 127 makes the division round to the nearest value: black at alpha 128 gives
            // (0 + 127 * 255 + 127) / 255 = 127. Alpha 0 gives 255 for any colour.
            image.pixels[i + k] = static_cast<std::uint8_t>(
                (image.pixels[i + k] * alpha + (255 - alpha) * 255 + 127) / 255);
        }
        image.pixels[i + 3] = 255;
    }
}

void bgra_to_luma(std::span<const std::uint8_t> pixels, std::size_t stride,
                  std::vector<std::uint8_t>& out) {
    // The stride test keeps the three reads inside the pixel and a zero stride from looping
    // forever. The weights add up to 256, so white stays 255 after the shift.
    for (std::size_t i = 0; stride >= 3 && i + stride <= pixels.size(); i += stride) {
        out.push_back(static_cast<std::uint8_t>(
            (29u * pixels[i] + 150u * pixels[i + 1] + 77u * pixels[i + 2]) >> 8));
    }
}

std::optional<OcrBox> union_word_boxes(const std::vector<OcrWord>& words, std::uint32_t width,
                                       std::uint32_t height) {
    std::vector<OcrBox> boxes;
    for (const auto& word : words) {
        // One unfit box leaves the whole line without a box; finish_line still stores its text and
        // words.
        if (!box_fits_within(word.box, width, height)) return std::nullopt;
        boxes.push_back(word.box);
    }
    return union_boxes(boxes);
}

core::Result<OcrResult> recognize_with_windows_ocr(image::BgraImage image) {
    if (!image.has_consistent_size() || image.width == 0 || image.height == 0) {
        return core::Error::untranslated(core::ErrorKind::bad_input, "识别图像无效");
    }
    // Must come before bgra_to_luma, which ignores alpha and would read the hidden colour of
    // transparent pixels. `image` was taken by value, so the caller's object is not the one
    // changed.
    composite_over_white(image);
    BRIVANTA_TRY(const TesseractLibrary* library, tesseract_library());
    const TesseractLibrary& tess = *library;
    auto api = open_engine(tess);
    if (!api) return no_language_pack();
    std::vector<std::uint8_t> luma;
    // Widened before multiplying so that the product is not computed in 32 bits.
    luma.reserve(std::size_t{image.width} * image.height);
    bgra_to_luma(image.pixels, 4, luma);
    tess.set_image(api.get(), luma.data(), static_cast<int>(image.width), static_cast<int>(image.height), 1,
                   static_cast<int>(image.width));
    if (tess.recognize(api.get(), nullptr) != 0) return core::Error::internal("系统 OCR 识别失败");

    OcrResult result;
    // Declared after `api`, so it is destroyed before the engine it came from.
    const std::unique_ptr<TessResultIterator, IteratorFree> it(tess.get_iterator(api.get()), {&tess});
    // A missing iterator counts as an image without text: an empty result, not an error.
    if (!it) return result;
    const TessPageIterator* page = tess.page_iterator(it.get());
    std::vector<OcrWord> line_words;
    std::string line_text;
    const auto finish_line = [&] {
        // Read before the push_back below, so it is the position this line is about to take.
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
        // An empty element is the one without a box.
        int left = 0, top = 0, right = 0, bottom = 0;
        // In a do-while loop `continue` jumps to the condition, so the iterator still moves on to
        // the next word.
        if (!tess.bounding_box(page, tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
        if (tess.is_at_beginning_of(page, tesseract::RIL_TEXTLINE)) {
            line_text = owned_text(tess, tess.iterator_text(it.get(), tesseract::RIL_TEXTLINE));
        }
        std::string text = owned_text(tess, tess.iterator_text(it.get(), tesseract::RIL_WORD));
        if (!text.empty()) {
            // Negative values become 0. Corners turn into origin and size: 10, 5, 50, 25 becomes
            // 10, 5, 40, 20.
            const auto u = [](int v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
            line_words.push_back({text,
                                  {u(left), u(top), u(right - left), u(bottom - top)},
                                  0,
                                  std::nullopt,
                                  false});
        }
        // Words wait in `line_words` with line index 0 until this point, where finish_line sets
        // the real one.
        if (tess.is_at_final_element(page, tesseract::RIL_TEXTLINE, tesseract::RIL_WORD) &&
            !line_text.empty())
            finish_line();
    } while (tess.iterator_next(it.get(), tesseract::RIL_WORD));
    result.text = join_line_texts(result.lines);
    return result;
}

} // namespace brivanta::ocr
