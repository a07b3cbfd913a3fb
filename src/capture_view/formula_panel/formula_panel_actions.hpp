#pragma once

#include <optional>

#include "capture_view/formula_panel/formula_panel_state.hpp"

// What the formula panel does with the capture view: opening it over the selection, sending the
// selection to the formula service the settings choose, taking the reply in, copying the source
// and closing. Failures end in the panel's own status line.
namespace brivanta::capture_view {

struct CaptureView;
class CaptureHost;

// The key of what the capture would output now; none without a usable selection.
std::optional<FormulaContentKey> formula_content_key(const CaptureView& view);

// "Recognize formula": opens the panel over the selection and starts a recognition. Without a
// selection (or while a save or another recognition runs) the capture's status line says why.
void open_formula_panel(CaptureView& view, CaptureHost& host);
// Retry, and the opening: sends the selection again unless a recognition runs or the content
// changed since the panel opened. The first upload of the data directory shows its notice first.
void start_formula_recognition(CaptureView& view, CaptureHost& host);
// "Copy source": the source, when it is not blank, goes to the clipboard as text.
void copy_formula_source(CaptureView& view, CaptureHost& host);
// Closes the panel when the content it was opened for changed; true when it did.
bool close_stale_formula_panel(CaptureView& view);

}  // namespace brivanta::capture_view
