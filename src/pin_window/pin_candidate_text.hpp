#pragma once

#include <optional>
#include <string>

#include "pin_window/pin_retry_state.hpp"
#include "text/font.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// The candidate text of a pin's line retry: read-only, selectable with the pointer (press, drag,
// release; the field scrolls while the drag leaves it) and the keys, at most 120 px high. Its
// layout is recorded at each paint; every deferred step carries the candidate's token.
namespace brivanta::pin_window {

class PinView;

// A fresh candidate for an accepted text; a drag in it ends when its text loses the keyboard.
PinRetryCandidate new_pin_candidate(PinView& view, ui::Window& window, std::string text, const ui::FocusHandle& focus);

// The element "pin-local-candidate-text", `width` logical pixels wide.
ui::Element pin_candidate_text_element(PinView& view, float width, const theme::ThemePalette& palette);

// Ends the pointer gesture of the candidate with that token.
void reset_pin_candidate_pointer(PinView& view, const PinRetryToken& token);

// A wheel turn over the popup: the start intent goes, the pointer gesture ends and the recorded
// layout is forgotten, so that the next paint records it again.
void reset_pin_candidate_view(PinView& view, ui::Window& window);

// The font the candidate text is set in.
text::Font pin_candidate_font();

// Wrapped lines of the candidate text at a width, breaking at its line feeds too.
PinCandidateLines layout_candidate_lines(const std::string& text, float width);

// The visual line holding a caret index: the remembered line first, then from the last line up.
std::size_t find_caret_line(const PinCandidateLines& lines, std::size_t caret, const std::optional<PinRememberedLine>& remembered);

// The scroll offset (0 or below, at least −maximum) that brings the range [f, g] into the viewport
// [a, b] from offset c: a range above the viewport or taller than it is aligned with its top, one
// below with its bottom. Nothing when an input is out of its domain or nothing moves.
std::optional<float> reveal_range_offset(double a, double b, double c, double d, double f, double g);

}  // namespace brivanta::pin_window
