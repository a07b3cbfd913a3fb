#pragma once

#include <cstdint>
#include <optional>

#include "ocr/ppocr/detection.hpp"
#include "ocr/ppocr/line_crop.hpp"

namespace brivanta::ocr::ppocr {

// The one text strip of an image that holds a single clean line on a uniform background, found by
// row and column profiles without the detection model; nothing for any other image.
std::optional<DetectedBox> find_single_line_strip(const OcrRgbImage& image);
// Whether an image of this size can hold such a strip at all: only a low, wide one can.
bool may_hold_single_line_strip(std::uint32_t width, std::uint32_t height);

} // namespace brivanta::ocr::ppocr
