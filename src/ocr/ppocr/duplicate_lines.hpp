#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr::ppocr {

// Where a quad lies: its homography, centre, unit reading direction, thickness and direction class
// (0 rightward, 1 leftward, 2 downward, 3 upward).
struct QuadAxisFrame {
    QuadHomography homography;
    double centre_x = 0, centre_y = 0;
    double direction_x = 0, direction_y = 0;
    double thickness = 0;
    int direction_class = 0;
};

std::optional<QuadAxisFrame> quad_axis_frame(const QuadHomography& homography);
bool axis_frames_coincide(const QuadAxisFrame& a, const QuadAxisFrame& b);
bool rect_inside(const OcrBox& inner, const OcrBox& outer);

// Per line: the line score of its reading and the detection score of its box.
using LineScores = std::vector<std::pair<float, float>>;

// Keeps one line of every group of lines that read the same text at the same place (the best
// scored) and drops the others with their words. A result without the exact shape this relies on
// comes back unchanged; the only error is cancellation.
core::Result<OcrResult> merge_duplicate_lines(OcrResult result, const LineScores& scores,
                                              const OcrBox& image, const core::CancelToken& token);

} // namespace brivanta::ocr::ppocr
