#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/quad_homography.hpp"

// The local frame of one text-line quad: positions along the line (s, from its start edge) and
// across it (t, from its top edge) in pixels, the mapping between them and the image, parts of
// the line, whether a second quad continues the first one's line, and along-line range arithmetic.
namespace brivanta::ocr {

enum class LineFrameKind : std::uint8_t { Affine = 0, Projective = 1 };

struct TextLineFrame {
    LineFrameKind kind = LineFrameKind::Affine;
    QuadHomography homography{};
    OcrPoint origin;
    OcrPoint along;   // unit vector p0 → p1
    OcrPoint across;  // unit vector p0 → p3
    float length = 0, height = 0;
};

// The quad's corners in reading order (start-top, end-top, end-bottom, start-bottom); refused
// with the mark geometry's messages when out of range, unordered or degenerate.
core::Result<TextLineFrame> build_text_line_frame(const OcrQuad& quad);

OcrPoint map_line_point(const TextLineFrame& frame, float s, float t);
struct LinePoint {
    double s = 0, t = 0;
};
std::optional<LinePoint> unmap_line_point(const TextLineFrame& frame, float x, float y);
// The images of (s0, 0), (s1, 0), (s1, height), (s0, height).
OcrQuad line_sub_quad(const TextLineFrame& frame, float s0, float s1);

using MarkRange = std::pair<float, float>;

// Where `second` lies along `first`'s line when it continues that line (same direction and
// height, on the same band); the gap between them is not limited.
std::optional<MarkRange> line_frame_continuation(const TextLineFrame& first, const TextLineFrame& second);

// Sorted by start; ranges that meet within 0.02 px merge.
std::vector<MarkRange> merge_mark_ranges(std::vector<MarkRange> ranges);
// The parts of (a, b) outside the sorted `covered` ranges; pieces under 0.25 px are dropped.
std::vector<MarkRange> subtract_mark_ranges(float a, float b, const std::vector<MarkRange>& covered);

}  // namespace brivanta::ocr
