#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/ppocr/line_crop.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

// The pixels examined for one quad: its pixel box plus one pixel on every side; x1, y1 exclusive.
struct InkWindow {
    std::uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::uint64_t area() const { return std::uint64_t{x1 - x0} * (y1 - y0); }
    friend bool operator==(const InkWindow&, const InkWindow&) = default;
};

// A quad tightened to its ink and the span along the text that holds ink (0 ≤ start < end ≤ 1).
struct QuadInk {
    OcrQuad quad{};
    double start = 0, end = 1;
};

// Word mode may only narrow a quad across its height; line mode may also trim its ends.
enum class InkMode { Word, Line };

// The smallest and largest (u, v) of a pixel cell's corners in a quad's own coordinates.
struct UnitCell {
    double umin, vmin, umax, vmax;
};

// An edge line a·x + b·y + c: the signed distance, positive inside a clockwise quad. Edges run
// top, right, bottom, left.
struct EdgeLine {
    double a, b, c;
};
using QuadEdges = std::array<EdgeLine, 4>;
enum EdgeBit : std::uint8_t { kTopEdge = 1, kRightEdge = 2, kBottomEdge = 4, kLeftEdge = 8 };

std::optional<InkWindow> quad_ink_window(const OcrQuad& quad, std::uint32_t width,
                                         std::uint32_t height);
std::optional<UnitCell> pixel_cell_in_quad(const QuadHomography& homography, std::uint32_t x,
                                           std::uint32_t y);
// The part of a quad between two positions along the text.
std::optional<OcrQuad> quad_section(const OcrQuad& quad, double start, double end);
QuadEdges quad_edge_lines(const OcrQuad& quad);
double quad_min_height(const OcrQuad& quad);
double quad_min_width(const OcrQuad& quad);
// Whether the pixel cell keeps at least `margin` pixels from every selected edge.
bool cell_clears_edges(const QuadEdges& edges, std::uint8_t selection, std::uint32_t x,
                       std::uint32_t y, double margin);
// A span of ink widened by a fifth of the room to each end, at least `margin` pixels; ends within
// half a pixel of the quad's ends reach them.
std::pair<double, double> widen_ink_span(const OcrQuad& quad, double start, double end,
                                         double margin);

// The ink inside one quad on a clean, uniform background; nothing when the surroundings are not
// plain or the ink does not look like text.
core::Result<std::optional<QuadInk>> measure_quad_ink(const QuadHomography& homography,
                                                      const InkWindow& window,
                                                      const ppocr::OcrRgbImage& image,
                                                      std::uint64_t graphemes, InkMode mode,
                                                      const core::CancelToken& token);
core::Result<std::optional<QuadInk>> measure_word_ink(const QuadHomography& homography,
                                                      const InkWindow& window,
                                                      const ppocr::OcrRgbImage& image,
                                                      std::uint64_t graphemes,
                                                      const core::CancelToken& token);

} // namespace brivanta::ocr
