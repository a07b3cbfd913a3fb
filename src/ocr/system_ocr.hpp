#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

// The system's OCR engine (Tesseract here), used when the caller picks the system provider: boxes
// for words and lines, no quads, no reversed flags. Not cancellable once started.
core::Result<OcrResult> recognize_with_windows_ocr(image::BgraImage image);

// The union of word boxes, or nothing when a box is empty or leaves the image.
std::optional<OcrBox> union_word_boxes(const std::vector<OcrWord>& words, std::uint32_t width,
                                       std::uint32_t height);

// Appends one luminance byte, (29 B + 150 G + 77 R) >> 8, per whole pixel of `stride` bytes.
void bgra_to_luma(std::span<const std::uint8_t> pixels, std::size_t stride,
                  std::vector<std::uint8_t>& out);

// Composites every whole pixel over white in place and makes it opaque.
void composite_over_white(image::BgraImage& image);

} // namespace brivanta::ocr
