#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ocr/ocr_result.hpp"

namespace brivanta::ocr {

// One decoded character: its bytes in the line text and the recognition steps it was read at.
struct CtcCharSpan {
    std::uint64_t byte_start = 0;
    std::uint64_t byte_end = 0;
    std::uint64_t first_step = 0;
    std::uint64_t end_step = 0;
    friend bool operator==(const CtcCharSpan&, const CtcCharSpan&) = default;
};

struct LineWordSpan {
    std::string text;
    std::uint64_t start = 0, end = 0;
    OcrBox box;
    bool reversed = false;
    friend bool operator==(const LineWordSpan&, const LineWordSpan&) = default;
};

struct LineGrapheme {
    std::uint64_t start = 0, end = 0;
    std::uint64_t first_char = 0, end_char = 0;
    friend bool operator==(const LineGrapheme&, const LineGrapheme&) = default;
};

struct GraphemePosition {
    std::uint64_t start = 0, end = 0;
    double from = 0, to = 0; // fractions along the line in reading order
};

// Where every grapheme cluster of a recognised line sits along it, kept with the line by the local
// engine and re-checked against the line before it is used.
struct LineGraphemeGeometry {
    std::string text;
    std::vector<LineWordSpan> words;
    std::vector<CtcCharSpan> chars;
    std::vector<LineGrapheme> graphemes;
    OcrBox box;
    OcrQuad quad{};
    double span_start = 0.0, span_end = 1.0;
    std::uint64_t steps = 0, recognition_width = 0, padded_width = 0;
    std::optional<OcrQuad> display_quad;
    bool reversed = false;
    bool display_quad_locked = false;
};

struct MappedLineWords {
    OcrQuad quad;
    OcrBox box;
    std::vector<LineWordSpan> words;
};

std::optional<MappedLineWords> map_line_words(std::uint64_t line_index, const OcrLine& line,
                                              const std::vector<const OcrWord*>& words);
std::optional<std::vector<LineGrapheme>>
group_char_spans_into_graphemes(const std::string& text, const std::vector<CtcCharSpan>& chars);
std::optional<std::vector<GraphemePosition>>
place_line_graphemes(const std::vector<LineGrapheme>& graphemes,
                     const std::vector<CtcCharSpan>& chars, std::uint64_t steps,
                     std::uint64_t recognition_width, std::uint64_t padded_width);

struct LineRecognitionSteps {
    std::uint64_t steps, recognition_width, padded_width;
};
std::optional<LineGraphemeGeometry>
build_line_grapheme_geometry(std::uint64_t line_index, const OcrLine& line,
                             const std::vector<const OcrWord*>& words,
                             const std::vector<CtcCharSpan>& chars, LineRecognitionSteps steps);
std::optional<std::vector<GraphemePosition>>
reuse_line_grapheme_geometry(const LineGraphemeGeometry& record, std::uint64_t line_index,
                             const OcrLine& line, const std::vector<const OcrWord*>& words);

} // namespace brivanta::ocr
