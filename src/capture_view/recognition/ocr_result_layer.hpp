#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "capture_view/capture_pointer.hpp"
#include "capture_view/capture_view.hpp"
#include "ocr/ocr_result.hpp"

// The recognition result shown in the capture window and its in-place text layer: installing and
// closing it, keeping it bound to the content it was read from, the selection over its text and
// the pointer gestures on it. Pointer positions are canvas pixels; the layer's own positions are
// pixels of the recognised area, whose top-left corner is the area's.
namespace brivanta::capture_view {

// Shows `result`, read from the current selection, with a fresh panel: the Table view for a
// table recognition, else Paragraphs. `grid` is the table that recognition found, checked first.
void install_capture_ocr_result(CaptureView& view, ocr::OcrResult result, bool table,
                                std::optional<OcrShownTable> grid = std::nullopt);
// Drops the result, its layer and the panel.
void close_capture_ocr_result(CaptureView& view);

// Whether the shown result still belongs to what the window shows: the same area and drawing, or
// a drawing that differs only by the result's own text marks.
bool ocr_result_is_current(const CaptureView& view);
// Closes a result that no longer belongs to the content; true when one was closed.
bool close_stale_ocr_result(CaptureView& view);

// The layer takes the pointer and the keys: a current result with a text layer, and no drawing
// tool, text edit or area gesture in the way.
bool ocr_layer_takes_input(const CaptureView& view);

void set_layer_selection(CaptureOcrState& state, ocr::TextLayerRange range);
void clear_layer_selection(CaptureOcrState& state);
// The selected part of the text: none without a selection, for an empty one, or when its ends
// are not character boundaries.
std::optional<std::string_view> selected_layer_text(const CaptureOcrState& state);

// The lines [first, end) whose text the byte range touches (an empty range: the line holding it).
std::optional<OcrLineRange> lines_of_text_range(const CaptureOcrState& state, ocr::TextLayerRange range);
// The line whose quadrilateral holds the point (area pixels), last line first.
std::optional<std::size_t> line_index_at_point(const ocr::OcrTextLayer& layer, core::PointF point);

// The pointer on the layer; each returns whether the layer took the event (the capture view then
// leaves it alone).
bool layer_pointer_down(CaptureView& view, const PointerEvent& event);
bool layer_pointer_move(CaptureView& view, core::Point<std::int32_t> pixel);
bool layer_pointer_up(CaptureView& view, const PointerEvent& event);
// Ends a drag under way (the window lost the pointer or the activation).
void end_ocr_overlay_drag(CaptureView& view);
bool ocr_layer_dragging(const CaptureView& view);

}  // namespace brivanta::capture_view
