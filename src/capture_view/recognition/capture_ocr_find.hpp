#pragma once

#include <optional>
#include <vector>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ocr/find/find_bar_model.hpp"
#include "ui/input.hpp"

// Find in the capture window's shown recognition: the keys (Ctrl+F, F3, Shift+F3, Enter in the
// query, Escape), opening and closing the bar, the query typed into it, stepping, selecting and
// marking every match as one undo step, and dropping the bar when it no longer belongs to what
// the window shows.
namespace brivanta::capture_view {

// Usable while the text layer takes input, is not dragged and its text is still the bar's.
ocr::FindAvailability capture_find_availability(const CaptureView& view);

// True when the key was the bar's (it goes no further).
bool handle_capture_find_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);

// Every action of the bar: open, close, previous, next, select, mark all and the kind menu.
void perform_capture_find_action(CaptureView& view, ocr::FindAction action, CaptureHost& host);

// Drops a bar whose result, text layer or drawing changed.
void close_capture_find_if_stale(CaptureView& view);

// The user changed the selection by hand: the bar's current match and a line's candidate no longer
// stand.
void clear_capture_find_on_manual_selection(CaptureOcrState& state);

// The counter's status of the open bar.
ocr::FindStatus capture_find_status(const CaptureView& view);

// The quads of the current match (pixels of the recognised area), while they still belong to it.
std::optional<std::vector<ocr::OcrQuad>> capture_find_current_quads(const CaptureView& view);

}  // namespace brivanta::capture_view
