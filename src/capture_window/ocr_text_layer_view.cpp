/*
 * Turns the state of a recognition result into groups of coloured quads and paints them over the
 * captured image. One function collects the groups, and the other checks that the result is
 * current and wraps them in a canvas element. Painting works on a snapshot held by a shared
 * pointer, so the paint callback does not go back to the capture view.
 */
#include "capture_window/ocr_text_layer_view.hpp"

#include <QTransform>
#include <memory>
#include <vector>

#include "canvas/text_result/text_layer_paint.hpp"
#include "capture_view/recognition/capture_ocr_find.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"

namespace brivanta::capture_window {

namespace {

// Shifts 0xRRGGBB up by one byte and puts the alpha in the lowest: 0x378DE5 with 0x5A gives
// 0x378DE55A.
ui::Rgba with_alpha(std::uint32_t rgb, std::uint8_t alpha) { return ui::rgba((rgb << 8) | alpha); }

canvas::Quad canvas_quad(const ocr::OcrQuad& quad) {
    return {core::PointF{quad[0].x, quad[0].y}, core::PointF{quad[1].x, quad[1].y}, core::PointF{quad[2].x, quad[2].y},
            core::PointF{quad[3].x, quad[3].y}};
}

// Needs a result with a layer, which render_ocr_text_layer tests before the call. The groups reach
// the painter in the order they are pushed, from the line boxes to the selection.
std::vector<canvas::QuadLine> layer_highlights(const capture_view::CaptureView& view, const theme::ThemePalette& p) {
    const auto& s = *view.recognised.ocr();
    std::vector<canvas::QuadLine> lines;
    const auto& layer = *s.shown.layer;
    if (s.panel.show_boxes()) {
        canvas::QuadLine boxes{{}, with_alpha(p.accent, 0x30)};
        for (const auto& line : layer.lines) boxes.quads.push_back(line.quad);
        lines.push_back(std::move(boxes));
    }
    if (const auto& h = s.panel.hovered_range()) {
        canvas::QuadLine hovered{{}, with_alpha(p.accent, 0x24)};
        // The range is half open, and the second bound keeps a range that ends beyond the layer's
        // lines from reading past them.
        for (std::size_t i = h->first; i < h->end && i < layer.lines.size(); ++i) hovered.quads.push_back(layer.lines[i].quad);
        lines.push_back(std::move(hovered));
    }
    if (s.sensitive) {
        // Ticked findings blue, the others amber.
        canvas::QuadLine ticked{{}, ui::rgba(0x378DE55A), ui::rgba(0x378DE5FF)};
        canvas::QuadLine unticked{{}, ui::rgba(0xF2AA2630), ui::rgba(0xF2AA26FF)};
        const auto& review = s.sensitive->review;
        for (std::size_t i = 0; i < review.matches.size(); ++i) {
            // The list of ticks may be shorter than the list of matches; a match without an entry
            // counts as unticked.
            auto& line = i < review.ticked.size() && review.ticked[i] ? ticked : unticked;
            for (const auto& quad : review.matches[i].regions) line.quads.push_back(canvas_quad(quad));
        }
        lines.push_back(std::move(unticked));
        lines.push_back(std::move(ticked));
    }
    if (const auto current = capture_view::capture_find_current_quads(view)) {
        canvas::QuadLine found{{}, ui::rgba(0xFFC24755)};
        for (const auto& quad : *current) found.quads.push_back(canvas_quad(quad));
        lines.push_back(std::move(found));
    }
    // A range whose start equals its end covers no text and adds no group.
    if (s.selection.highlight() && s.selection.range() && s.selection.range()->start < s.selection.range()->end) {
        lines.push_back({ocr::selected_text_quads(layer, *s.selection.range()), with_alpha(p.accent, 0x66)});
    }
    return lines;
}

}  // namespace

std::optional<ui::Element> render_ocr_text_layer(const capture_view::CaptureView& view, const theme::ThemePalette& palette) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->shown.layer || !capture_view::ocr_result_is_current(view)) return std::nullopt;
    auto lines = std::make_shared<const std::vector<canvas::QuadLine>>(layer_highlights(view, palette));
    if (lines->empty()) return std::nullopt;
    // The quads are relative to the recognised area, so they are moved by its origin: a corner at
    // (10, 5) in an area at (200, 100) lands at (210, 105).
    const auto& area = view.recognised.ocr()->shown.recognised_area;
    const QTransform to_window = QTransform::fromTranslate(area.x, area.y);
    const float scale = view.session.scale_factor();
    // Everything is captured by value because the callback is run after this function has
    // returned.
    return ui::canvas([lines, to_window, scale](const ui::Bounds&, ui::Painter& painter) {
               canvas::paint_text_quads(*lines, to_window, scale, painter);
           })
        .id_as("ocr-text-layer")
        .over_parent();
}

}  // namespace brivanta::capture_window
