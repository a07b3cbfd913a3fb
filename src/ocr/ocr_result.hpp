#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brivanta::ocr {

// A pixel rectangle in the coordinates of the recognised image.
struct OcrBox {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const OcrBox&, const OcrBox&) = default;
};

struct OcrPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const OcrPoint&, const OcrPoint&) = default;
};

// Four corners in reading order: start-top, end-top, end-bottom, start-bottom.
using OcrQuad = std::array<OcrPoint, 4>;

struct OcrWord {
    std::string text;
    OcrBox box;
    std::uint64_t line_index = 0;
    std::optional<OcrQuad> quad;
    bool reversed = false;
};

struct LineGraphemeGeometry;

struct OcrLine {
    std::string text;
    std::optional<OcrBox> box;
    std::optional<OcrQuad> quad;
    bool reversed = false;
    // Where the line's graphemes sit: local engine only, within the detail budgets.
    std::shared_ptr<const LineGraphemeGeometry> detail{};
};

// One recognition: lines in reading order, words grouped by line; boxes[i] == words[i].box.
struct OcrResult {
    std::string text;
    std::vector<OcrBox> boxes;
    std::vector<OcrWord> words;
    std::vector<OcrLine> lines;
};

enum class OcrProfile : std::uint8_t { Tiny = 0, Small = 1 };

// The smallest rectangle holding every box, or nothing for an empty list.
std::optional<OcrBox> union_boxes(const std::vector<OcrBox>& boxes);

// True when the box is non-empty and lies inside an image of the given size.
bool box_fits_within(const OcrBox& box, std::uint32_t width, std::uint32_t height);

// Joins line texts with "\n" (no trailing line feed).
std::string join_line_texts(const std::vector<OcrLine>& lines);

} // namespace brivanta::ocr
