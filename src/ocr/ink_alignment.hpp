#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ink_measure.hpp"
#include "ocr/ppocr/line_crop.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

// An axis-aligned rectangle for a slightly tilted line whose ink is level, and the span of it
// that holds ink.
struct LineAlignment {
    OcrQuad quad{};
    double start = 0, end = 1;
};

// A level rectangle for a line detected 0.15° to 3° off level whose ink sits on a horizontal
// edge; nothing when the ink follows the detected tilt or the window is not clean.
core::Result<std::optional<LineAlignment>> align_line_to_ink(const QuadHomography& line,
                                                             const InkWindow& window,
                                                             const ppocr::OcrRgbImage& image,
                                                             const core::CancelToken& token);

// (column, row) of one end of a column's ink.
using EdgePair = std::pair<std::uint32_t, std::uint32_t>;
// Whether more columns end on one row than along the tilt, spread over the ink's width.
bool has_flat_ink_edge(std::vector<EdgePair> pairs, double slope, std::uint32_t start,
                       std::uint32_t end);
// The most values that fit into one interval of the given width.
std::size_t max_values_within(std::vector<double> values, double width);

} // namespace brivanta::ocr
