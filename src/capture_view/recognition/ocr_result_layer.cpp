/*
 * Holds the recognised text over the capture and lets the pointer select in it. Installing a
 * result derives the text layer, line spans and paragraphs from one shared result and records the
 * area and document revision it belongs to. A pointer position is made relative to that area, then
 * turned into a byte offset of the layer's text, then widened to a word or line. A press stores
 * the range it hit as the anchor, moves stretch the selection from there, and the release makes
 * the last step and ends the drag. Whether the layer still takes input is asked again at each of
 * these events.
 */
#include "capture_view/recognition/ocr_result_layer.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "capture_view/recognition/capture_ocr_find.hpp"
#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/ocr_result_filter.hpp"
#include "ocr/recognition_layout.hpp"

namespace brivanta::capture_view {

namespace {

// Text layer coordinates start at the area's top left corner: with the area at (100, 50), pixel
// (130, 70) becomes (30, 20). Points outside the area are allowed, since a drag may leave it.
core::PointF area_point(const CaptureOcrState& state, core::Point<std::int32_t> pixel) {
    const auto& a = state.shown.recognised_area;
    return {static_cast<float>(pixel.x) - static_cast<float>(a.x), static_cast<float>(pixel.y) - static_cast<float>(a.y)};
}

bool inside_area(const CaptureOcrState& state, core::Point<std::int32_t> pixel) {
    const auto& a = state.shown.recognised_area;
    const std::int64_t x = pixel.x, y = pixel.y;
    // The right and bottom edges are exclusive: x = 100 with width 50 takes 100 to 149. The sums
    // are made in 64 bits so that they cannot overflow.
    return x >= a.x && y >= a.y && x < std::int64_t{a.x} + a.width && y < std::int64_t{a.y} + a.height;
}

// The line holding the byte offset (a line's end counts as its own).
std::optional<std::size_t> line_of_offset(const CaptureOcrState& state, std::uint64_t offset) {
    const auto& lines = state.shown.line_spans;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (offset >= lines[i].start && offset <= lines[i].end) return i;
    }
    return std::nullopt;
}

// Only space, tab and carriage return count as blank, so other Unicode spaces join the words
// beside them.
bool is_blank_grapheme(std::string_view g) {
    return std::ranges::all_of(g, [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// The run of non-blank graphemes round the offset, inside its line; the grapheme alone when it is
// blank.
ocr::TextLayerRange word_at(const CaptureOcrState& state, std::uint64_t offset) {
    const auto& layer = *state.shown.layer;
    const auto& b = layer.boundaries;
    const auto line = line_of_offset(state, offset);
    if (!line) return {offset, offset};
    const auto span = state.shown.line_spans[*line];
    // The first boundary past the offset ends the grapheme that holds it. With boundaries 0, 1, 2,
    // 4, offset 2 finds the 4, so k is 2 and the grapheme is [2, 4). At the end of the text there
    // is no such boundary and the range stays empty.
    auto at = std::ranges::upper_bound(b, offset);
    if (at == b.begin() || at == b.end()) return {offset, offset};
    std::size_t k = static_cast<std::size_t>(at - b.begin()) - 1;  // grapheme [b[k], b[k + 1])
    const auto grapheme = [&](std::size_t i) { return std::string_view(layer.text).substr(b[i], b[i + 1] - b[i]); };
    // The end of a line belongs to the line, but the grapheme starting there does not, so no word
    // is taken.
    if (b[k] >= span.end) return {offset, offset};
    if (is_blank_grapheme(grapheme(k))) return {b[k], b[k + 1]};
    // Both ends grow until a blank or the line's edge. In "ab cd" with offset 4, `first` moves
    // from 4 to 3 and stops at the space, `last` stays at 4, and the word is {3, 5}. Grapheme last
    // + 1 ends at b[last + 2], hence the bound on that index.
    std::size_t first = k, last = k;
    while (first > 0 && b[first - 1] >= span.start && !is_blank_grapheme(grapheme(first - 1))) --first;
    while (last + 2 < b.size() && b[last + 2] <= span.end && !is_blank_grapheme(grapheme(last + 1))) ++last;
    return {b[first], b[last + 1]};
}

ocr::TextLayerRange widen(const CaptureOcrState& state, std::uint64_t offset, OcrDragGranularity granularity) {
    switch (granularity) {
    case OcrDragGranularity::Word: return word_at(state, offset);
    case OcrDragGranularity::Line:
        if (auto line = line_of_offset(state, offset)) return {state.shown.line_spans[*line].start, state.shown.line_spans[*line].end};
        return {offset, offset};
    case OcrDragGranularity::Grapheme: break;
    }
    // Grapheme granularity gives an empty range, a caret position. The selection grows from it
    // only as the pointer moves.
    return {offset, offset};
}

ocr::TextLayerRange united(ocr::TextLayerRange a, ocr::TextLayerRange b) {
    return {std::min(a.start, b.start), std::max(a.end, b.end)};
}

// While dragging the range is written directly: the revision stays.
void drag_selection_to(CaptureOcrState& state, ocr::TextLayerRange range, std::uint64_t focus) {
    // The focus is the end that follows the pointer and the anchor the opposite one: for {3, 9}
    // with focus 3 the anchor is 9.
    const std::uint64_t anchor = focus == range.start ? range.end : range.start;
    state.selection.move_to(range, ocr::TextLayerSelection{anchor, focus});
}

// The range under the point at the drag's granularity.
std::optional<ocr::TextLayerRange> drag_range_at(const CaptureOcrState& state, const OcrTextDrag& drag,
                                                 core::PointF point) {
    const auto offset = ocr::text_position_at(*state.shown.layer, point.x, point.y);
    if (!offset) return std::nullopt;
    const auto range = widen(state, *offset, drag.granularity);
    // Dragging by words passes over blanks without taking them: no word there, an empty range.
    if (drag.granularity == OcrDragGranularity::Word && range.end > range.start &&
        is_blank_grapheme(std::string_view(state.shown.layer->text).substr(range.start, range.end - range.start)))
        return ocr::TextLayerRange{*offset, *offset};
    return range;
}

OcrDragGranularity granularity_of(int click_count) {
    if (click_count >= 3) return OcrDragGranularity::Line;
    if (click_count == 2) return OcrDragGranularity::Word;
    return OcrDragGranularity::Grapheme;
}

}  // namespace

void install_capture_ocr_result(CaptureView& view, ocr::OcrResult result, bool table, std::optional<OcrShownTable> grid) {
    // Without a selected area the new result is dropped, and one installed earlier stays.
    const auto area = selection_rect(view);
    if (!area) return;
    CaptureOcrState state;
    auto shared = std::make_shared<const ocr::OcrResult>(std::move(result));
    // The layer may fail to build. The result is still installed, but ocr_layer_takes_input then
    // refuses the pointer.
    if (auto layer = ocr::build_ocr_text_layer(*shared)) state.shown.layer = std::make_shared<const ocr::OcrTextLayer>(std::move(*layer));
    state.shown.layout = ocr::build_ocr_text_layout(*shared);
    state.shown.line_spans = ocr::text_line_spans(shared->text);
    state.shown.paragraphs = ocr::group_text_paragraphs(state.shown.layout, state.shown.line_spans);
    // One flag for each line in the result's order, set when the automatic filter reached a
    // verdict of either kind.
    std::vector<bool> decided;
    for (const auto verdict : ocr::auto_filter_ocr_lines(*shared)) decided.push_back(verdict != ocr::AutoLineVerdict::NoVerdict);
    state.filter = ocr::OcrLineFilterState(std::move(decided));
    // Moved only after the last use of `shared`; the table check below reads the result through
    // the state.
    state.shown.result = std::move(shared);
    // ocr_result_is_current compares against this area and the revision below, both taken at
    // installation.
    state.shown.recognised_area = *area;
    state.shown.document_revision = view.editing.editor().document.revision;
    state.shown.table = table;
    if (table && grid) state.shown.grid = checked_shown_table(*state.shown.result, std::move(grid->grid), std::move(grid->covered_lines));
    state.panel = OcrPanelViewState(table ? OcrPanelView::Table : OcrPanelView::Paragraphs);
    view.recognised.install(std::move(state));
    // Runs last because it is given only the view, which must hold the new state by then.
    install_local_retry_session(view);
}

void close_capture_ocr_result(CaptureView& view) { view.recognised.close(); }

bool ocr_result_is_current(const CaptureView& view) {
    if (!view.recognised.ocr()) return false;
    const auto area = selection_rect(view);
    // The area must match exactly, so moving or resizing the selection by one pixel makes the
    // result stale.
    if (!area || *area != view.recognised.ocr()->shown.recognised_area) return false;
    // The result's own marks and their undo leave it standing; any other change of the drawing
    // does not.
    const auto& document = view.editing.editor().document;
    return document.revision == view.recognised.ocr()->shown.document_revision ||
           (view.recognised.ocr()->marks.base && ocr::document_matches_mark_base(view.recognised.ocr()->marks, document));
}

// True only when a result was closed. References into the old state must not be used after this
// call, so callers fetch it afterwards.
bool close_stale_ocr_result(CaptureView& view) {
    if (!view.recognised.ocr() || ocr_result_is_current(view)) return false;
    close_capture_ocr_result(view);
    return true;
}

// Selecting text needs the Crop tool with no edit or gesture under way; otherwise the pointer
// belongs to the drawing tools. A recognition of either kind also blocks it while it runs.
bool ocr_layer_takes_input(const CaptureView& view) {
    return view.recognised.ocr() && view.recognised.ocr()->shown.layer && ocr_result_is_current(view) && !running_recognition(view) &&
           view.editing.editor().tool == annotation::Tool::Crop && !view.editing.editor().text_edit &&
           std::holds_alternative<std::monostate>(view.editing.editor().gesture) && !view.popup.holds_edit();
}

void set_layer_selection(CaptureOcrState& state, ocr::TextLayerRange range) {
    if (state.shown.layer && ocr::checked_text_selection_range(*state.shown.layer, range)) {
        state.selection.set(range);
    } else {
        // A refused range also drops the earlier selection, so that a later copy does not take
        // text from before.
        state.selection.clear();
        state.selection.show_highlight();
    }
}

void clear_layer_selection(CaptureOcrState& state) { state.selection.clear(); }

std::optional<std::string_view> selected_layer_text(const CaptureOcrState& state) {
    const auto& range = state.selection.range();
    if (!range || range->start >= range->end || !state.shown.layer) return std::nullopt;
    // Checked again because a drag writes its range without the check in set_layer_selection. The
    // returned view points into the layer's text and is valid only as long as that layer.
    if (!ocr::checked_text_selection_range(*state.shown.layer, *range)) return std::nullopt;
    return std::string_view(state.shown.layer->text).substr(range->start, range->end - range->start);
}

std::optional<OcrLineRange> lines_of_text_range(const CaptureOcrState& state, ocr::TextLayerRange range) {
    // With spans {0, 5} and {6, 9}, the range {2, 7} gives lines {0, 2}, while {0, 6} looks up
    // byte 5 and gives {0, 1}. An empty range is looked up at its own offset.
    const auto first = line_of_offset(state, range.start);
    // The last byte's line: an end on a line's start belongs to the line before.
    const auto last = line_of_offset(state, range.end > range.start ? range.end - 1 : range.end);
    if (!first || !last || *last < *first) return std::nullopt;
    return OcrLineRange{*first, *last + 1};
}

std::optional<std::size_t> line_index_at_point(const ocr::OcrTextLayer& layer, core::PointF point) {
    // Searched from the back, so where quads overlap the later line wins.
    for (std::size_t i = layer.lines.size(); i-- > 0;) {
        const auto& q = layer.lines[i].quad;
        bool positive = false, negative = false, finite = true;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto a = q[k], b = q[(k + 1) % 4];
            // The sign tells on which side of the edge the point lies. For a square from (0, 0) to
            // (10, 10), point (5, 5) gives 50 on all four edges and is inside; (15, 5) gives 50 on
            // the first and -50 on the second and is outside.
            const double c = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
            if (!std::isfinite(c)) finite = false;
            if (c > 0) positive = true;
            if (c < 0) negative = true;
        }
        // Either winding is accepted and a point on an edge counts as inside. A quad shrunk to one
        // point gives only zeros and matches nothing; NaN would set neither sign, hence the
        // separate flag.
        if (finite && (positive || negative) && !(positive && negative)) return i;
    }
    return std::nullopt;
}

bool layer_pointer_down(CaptureView& view, const PointerEvent& event) {
    if (event.button != ui::MouseButton::left) {
        end_ocr_overlay_drag(view);
        return false;
    }
    // Comes before the state is fetched, since it may close the result.
    close_stale_ocr_result(view);
    if (!ocr_layer_takes_input(view)) return false;
    auto& state = *view.recognised.ocr();
    // A press outside the recognised area belongs to the capture (it may choose another area).
    if (!inside_area(state, event.pixel)) {
        end_ocr_overlay_drag(view);
        return false;
    }
    end_ocr_overlay_drag(view);
    state.panel.close_popups();
    clear_capture_find_on_manual_selection(state);
    state.selection.show_highlight();
    const auto point = area_point(state, event.pixel);
    const auto& layer = *state.shown.layer;
    const auto glyph = ocr::text_glyph_at(layer, point.x, point.y);
    const auto offset = ocr::text_position_at(layer, point.x, point.y);
    // A press inside the area but off the text clears the selection and is still consumed, so it
    // does not reach the capture. No drag starts.
    if (!glyph || !offset) {
        clear_layer_selection(state);
        return true;
    }
    const auto granularity = granularity_of(event.click_count);
    // A double click takes the word round the glyph under the pointer, a single click the
    // boundary nearest to it.
    const auto range = widen(state, granularity == OcrDragGranularity::Grapheme ? *offset : glyph->start, granularity);
    set_layer_selection(state, range);
    // The pressed range stays as the anchor, so dragging back from a double-clicked word never
    // selects less than that word.
    state.layer_gesture = OcrTextDrag{range, granularity};
    return true;
}

bool layer_pointer_move(CaptureView& view, core::Point<std::int32_t> pixel) {
    if (!view.recognised.ocr()) return false;
    // When the layer stops taking input in the middle of a drag, the drag ends and the selection
    // keeps its last range.
    if (!ocr_layer_takes_input(view)) {
        end_ocr_overlay_drag(view);
        return false;
    }
    auto& state = *view.recognised.ocr();
    const auto point = area_point(state, pixel);
    if (const auto* drag = std::get_if<OcrTextDrag>(&state.layer_gesture)) {
        if (const auto range = drag_range_at(state, *drag, point)) {
            // The focus goes to the side the pointer is on. With anchor {10, 14}, a word at {2, 5}
            // gives {2, 14} with focus 2, and one at {20, 25} gives {10, 25} with focus 25. Where
            // no text position is found, the last range stays.
            const auto whole = united(drag->anchor_range, *range);
            drag_selection_to(state, whole, range->start < drag->anchor_range.start ? whole.start : whole.end);
        }
        return true;
    }
    // Hover: the line under the pointer, or its paragraph while the panel lists paragraphs.
    std::optional<OcrLineRange> hovered;
    if (inside_area(state, pixel)) {
        if (const auto line = line_index_at_point(*state.shown.layer, point)) {
            hovered = OcrLineRange{*line, *line + 1};
            if (state.panel.view() == OcrPanelView::Paragraphs) {
                for (const auto& p : state.shown.paragraphs) {
                    if (*line >= p.first_line && *line < p.end_line) hovered = OcrLineRange{p.first_line, p.end_line};
                }
            }
        }
    }
    // Outside the area or between lines `hovered` is empty, which clears the highlight.
    return state.panel.set_hovered_range(hovered);
}

bool layer_pointer_up(CaptureView& view, const PointerEvent& event) {
    if (event.button != ui::MouseButton::left || !ocr_layer_dragging(view)) return false;
    auto& state = *view.recognised.ocr();
    // If the layer no longer takes input, the last step is skipped, but the drag still ends and
    // the release is consumed.
    if (ocr_layer_takes_input(view)) {
        const auto& drag = std::get<OcrTextDrag>(state.layer_gesture);
        // The release may come at another pixel than the last move, so the range is brought up to
        // date once more.
        if (const auto range = drag_range_at(state, drag, area_point(state, event.pixel))) {
            const auto whole = united(drag.anchor_range, *range);
            drag_selection_to(state, whole, range->start < drag.anchor_range.start ? whole.start : whole.end);
        }
    }
    end_ocr_overlay_drag(view);
    return true;
}

// Ends the gesture only; the selected range stays. Does nothing without a result, so it can be
// called at any time.
void end_ocr_overlay_drag(CaptureView& view) {
    if (view.recognised.ocr()) view.recognised.ocr()->layer_gesture = OcrLayerIdle{};
}

bool ocr_layer_dragging(const CaptureView& view) {
    return view.recognised.ocr() && std::holds_alternative<OcrTextDrag>(view.recognised.ocr()->layer_gesture);
}

}  // namespace brivanta::capture_view
