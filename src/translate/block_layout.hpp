#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "image/bgra_image.hpp"
#include "ocr/ocr_result.hpp"

// Where the local picture translation paints a translated block: the box of its recognised
// lines, whether they are centred or rotated, and the colours around and inside it.
namespace brivanta::translate {

// The quadrilaterals the recogniser gave one line.
using RecognisedLine = std::vector<ocr::OcrQuad>;

struct ImageTextBlock {
    std::string text;  // trimmed, never empty
    float x = 0, y = 0, width = 0, height = 0;
    float line_height = 0;  // the median line height
    bool rotated = false;
    bool centred = false;
};

// The block of lines [first, end) with its text; none for a blank text, a range outside the lines,
// lines without quadrilaterals or an empty box.
std::optional<ImageTextBlock> build_translation_block(std::span<const RecognisedLine> lines, std::size_t first,
                                                      std::size_t end, std::string_view text);

struct BlockColors {
    std::uint32_t background = 0;  // 0x00RRGGBB
    std::uint32_t text = 0;
};

// The background from a band two pixels wide one pixel around the block, and the text colour from
// the block's pixels farthest from it. `origin` is where the image's top-left pixel lies in the
// recognition's coordinates.
BlockColors estimate_block_colors(const image::BgraImage& picture, float origin_x, float origin_y,
                                  const ImageTextBlock& block);

}  // namespace brivanta::translate
