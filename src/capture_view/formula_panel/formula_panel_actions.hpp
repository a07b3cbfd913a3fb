#pragma once

#include <cstdint>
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
enum class FormulaCopyKind : std::uint8_t { Source = 0, Latex = 1, Image = 2 };
// The copy buttons: the source when it is not blank; the LaTeX while the preview is current and
// no review note stands; the picture while the preview has no notes and no review note stands.
// Only while the panel is open for the content, no recognition runs and the field is enabled.
void copy_formula_output(CaptureView& view, CaptureHost& host, FormulaCopyKind kind);
// Typesets the field's text locally after a short pause (a newer run drops this one); the
// output's status, preview, LaTeX and picture replace the panel's when it is still the newest.
void typeset_formula_locally(CaptureView& view, CaptureHost& host);
// Every edit (and Ctrl+Enter) of the source field typesets again; an edit that makes the text
// differ from the received source drops the reply's review note.
void refresh_formula_preview(CaptureView& view, CaptureHost& host, toolbar::TextFieldEvent event);
// While the panel is drawn: a theme that differs from the preview's typesets again, unless a
// recognition runs.
void follow_formula_theme(CaptureView& view, CaptureHost& host, bool dark);
// Closes the panel when the content it was opened for changed; true when it did.
bool close_stale_formula_panel(CaptureView& view);

}  // namespace brivanta::capture_view
