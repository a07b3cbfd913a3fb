#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ink_measure.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/ppocr/line_crop.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

// One word or line to measure: its quad's mapping, its window and, for a word, its graphemes.
struct InkJob {
    QuadHomography homography;
    InkWindow window;
    std::uint64_t graphemes = 1;
};

// Word quads narrowed to their ink and line geometry refined from it, where the image shows plain
// text on a clean background. Texts, boxes, line boxes and line quads never change; a result
// whose shape does not hold comes back unchanged. Only cancellation is an error.
core::Result<OcrResult> tighten_ocr_boxes_to_ink(OcrResult result, const ppocr::OcrRgbImage& image,
                                                 const core::CancelToken& token);

// Graphemes of a word made only of ASCII letters and digits and CJK ideographs; nothing else.
std::optional<std::uint64_t> word_grapheme_count(std::string_view text);
std::optional<InkJob> word_ink_job(const OcrWord& word,
                                   const std::optional<QuadHomography>& line_model,
                                   const ppocr::OcrRgbImage& image, std::uint64_t graphemes);
std::optional<InkJob> line_ink_job(const OcrLine& line,
                                   const std::optional<QuadHomography>& line_model,
                                   const ppocr::OcrRgbImage& image);
// The new quad when it stays in the word's box and keeps every grapheme boundary on the midline.
std::optional<OcrQuad> accept_word_ink_quad(const InkJob& job, const OcrQuad& quad,
                                            const OcrBox& box, std::uint64_t graphemes);

} // namespace brivanta::ocr
