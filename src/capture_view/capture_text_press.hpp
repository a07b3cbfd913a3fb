#pragma once

#include <cstddef>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/capture_view.hpp"

// The pointer in text: the Text tool's press on an existing text object, which opens its edit
// and places the caret at the release, and presses inside the open edit, which move the caret or
// drag a selection. Offsets are byte offsets into the edited text.
namespace brivanta::capture_view {

// No composition, no drag, the anchor at 0 and the caret at the end of the edited text.
void reset_text_caret(CaptureView& view);

// A press on the open edit's object (its text box for a Text object) places the caret at the
// grapheme boundary under the point; Shift keeps the far end of the selection. A double click
// on a Text object selects the word under the point (when there is one) and ends there; other
// repeated clicks select the whole text. The drag selection runs until the release. False when
// the press missed the edit or its text could not be laid out.
bool press_in_open_text_edit(CaptureView& view, const PointerEvent& event, float tolerance, CaptureHost& host);

// While a drag selection runs the caret follows the pointer; true when it moved.
bool drag_text_selection(CaptureView& view, core::Point<std::int32_t> pixel);

// The release of a drag selection: true when one was running.
bool end_text_drag_selection(CaptureView& view, CaptureHost& host);

// A plain primary press of the Text tool on the body of an existing text object opens its edit
// and holds the pointer until the release (`PointerInput::text_press`); `busy` (another
// interaction of the window) cancels it instead. True when the press was the text press's, taken
// or refused.
bool text_tool_press(CaptureView& view, const PointerEvent& event, float tolerance, bool busy, CaptureHost& host);

// The release of a pending text press: while the press is still valid for the editor the caret
// goes under the press point, or with a drag of at least 3 × the scale the selection spans
// press to release. True when a text press was pending.
bool finish_text_press(CaptureView& view, const PointerEvent& event, CaptureHost& host);

}  // namespace brivanta::capture_view
