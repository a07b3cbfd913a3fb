/*
 * Combines the boxes and texts of recognised lines into one box or one string, and checks a box
 * against an image size, summing edges in 64 bits so that they cannot wrap.
 */
#include "ocr/ocr_result.hpp"

#include <algorithm>

namespace brivanta::ocr {

std::optional<OcrBox> union_boxes(const std::vector<OcrBox>& boxes) {
    if (boxes.empty()) return std::nullopt;
    std::uint64_t left = UINT64_MAX, top = UINT64_MAX, right = 0, bottom = 0;
    for (const auto& box : boxes) {
        left = std::min<std::uint64_t>(left, box.x);
        top = std::min<std::uint64_t>(top, box.y);
        right = std::max<std::uint64_t>(right, std::uint64_t{box.x} + box.width);
        bottom = std::max<std::uint64_t>(bottom, std::uint64_t{box.y} + box.height);
    }
    // Left and top need no check, as they come from 32-bit fields; a box at x 4294967295 with
    // width 1 ends at 4294967296 and makes the whole union fail.
    if (right > UINT32_MAX || bottom > UINT32_MAX) return std::nullopt;
    return OcrBox{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                  static_cast<std::uint32_t>(right - left),
                  static_cast<std::uint32_t>(bottom - top)};
}

bool box_fits_within(const OcrBox& box, std::uint32_t width, std::uint32_t height) {
    return box.width > 0 && box.height > 0 && std::uint64_t{box.x} + box.width <= width &&
           std::uint64_t{box.y} + box.height <= height;
}

std::string join_line_texts(const std::vector<OcrLine>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        text += lines[i].text;
    }
    return text;
}

} // namespace brivanta::ocr
