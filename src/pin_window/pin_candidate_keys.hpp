#pragma once

#include "ui/input.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// The keyboard of a line retry's candidate text on a pin: read-only, so keys only select (the
// arrows, Home and End with Shift to extend and Ctrl by word, Up and Down by visual line, Ctrl+A),
// copy (Ctrl+C) or discard the candidate (Escape). While the text has the keyboard every key is
// taken here and never reaches the pin's own keys.
namespace brivanta::pin_window {

class PinView;
struct PinRetryCandidate;

// Up or Down by one visual line of the painted layout, keeping the caret's x across consecutive
// moves and remembering the line it went to; false when the caret stays (Up on the first line,
// Down on the last, or no layout yet), which forgets the remembered line.
bool move_candidate_by_line(PinRetryCandidate& candidate, bool down, bool extend);

// True when the key was taken: the candidate exists and its text has the keyboard.
bool handle_pin_candidate_key(PinView& view, const ui::KeyDownEvent& key, ui::Window& window);

}  // namespace brivanta::pin_window
