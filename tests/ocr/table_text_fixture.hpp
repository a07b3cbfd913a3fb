#pragma once

// Upright recognitions made up in the tests: lines of words with boxes and quads, no image.

#include <string>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

namespace brivanta::ocr::test_fixtures {

struct Word {
    std::string text;
    std::uint32_t x, y, width, height = 20;
};
using Line = std::vector<Word>;

inline OcrQuad quad_of(const OcrBox& box) {
    const auto x0 = static_cast<float>(box.x), y0 = static_cast<float>(box.y);
    const auto x1 = static_cast<float>(box.x + box.width),
               y1 = static_cast<float>(box.y + box.height);
    return {OcrPoint{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// An upright recognition of the given lines, words joined by one space.
inline OcrResult recognition_of(const std::vector<Line>& lines) {
    OcrResult result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        OcrLine line;
        std::vector<OcrBox> boxes;
        for (const auto& word : lines[i]) {
            const OcrBox box{word.x, word.y, word.width, word.height};
            line.text += (line.text.empty() ? "" : " ") + word.text;
            result.words.push_back({word.text, box, i, quad_of(box), false});
            result.boxes.push_back(box);
            boxes.push_back(box);
        }
        line.box = union_boxes(boxes);
        line.quad = quad_of(*line.box);
        result.lines.push_back(std::move(line));
    }
    result.text = join_line_texts(result.lines);
    return result;
}

// Rows of one-word lines 10 pixels a character wide, each row's words at the given column
// starts, rows 30 pixels apart from `top` down.
inline std::vector<Line> one_word_lines(const std::vector<std::vector<std::string>>& rows,
                                        const std::vector<std::uint32_t>& columns,
                                        std::uint32_t top = 10) {
    std::vector<Line> lines;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            lines.push_back({{rows[r][c], columns[c], static_cast<std::uint32_t>(top + 30 * r),
                              static_cast<std::uint32_t>(10 * rows[r][c].size())}});
        }
    }
    return lines;
}

// A grid with single-slot cells over the given edges.
inline TableGrid single_slot_grid(const std::vector<std::uint32_t>& rows,
                                  const std::vector<std::uint32_t>& columns, float score = 1.0f,
                                  TableSource source = TableSource::Lines) {
    TableGrid grid{rows, columns, {}, score, source};
    for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
        for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
            grid.cells.push_back({"", r, c, 1, 1, columns[c], rows[r], columns[c + 1] - columns[c],
                                  rows[r + 1] - rows[r], score});
        }
    }
    return grid;
}

} // namespace brivanta::ocr::test_fixtures
