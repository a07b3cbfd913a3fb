#pragma once

#include "ocr/find/find_bar_model.hpp"
#include "pin_window/pin_find_state.hpp"
#include "ui/input.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// The find bar over a pin's recognised text (an image's recognition or a text pin's own text):
// when it may open, its keys, how it stays bound to the result it was opened on, how a click on
// one of its elements reaches the pin (through the find cell: press, release, paint, commit), the
// outline of the current match and what closes it. The find state and the bar's model are the
// capture window's (ocr/find); this is the pin's side.
namespace brivanta::pin_window {

class PinView;

// Readiness of the bar: keyboard focus in the pin (window active), a text layer that takes input
// with nothing else under way, a bar still bound to the current result, and no input-method
// composition open in the query field.
struct PinFindReadiness {
    bool focus = false;
    bool layer_current = false;
    bool bar_current = false;
    bool composing = false;
    bool ready() const { return focus && layer_current && bar_current && !composing; }
};
PinFindReadiness pin_find_readiness(const PinView& view, const ui::Window& window);

// The window is active with the keyboard on the pin view, the find bar's query field or the line
// retry's candidate.
bool pin_holds_keyboard(const PinView& view, const ui::Window& window);

// Whether the open bar's query field has the keyboard.
bool pin_find_query_focused(const PinView& view, const ui::Window& window);

// The query field of a new bar: empty, prompting "在识别文字中查找" / "Find in recognized text";
// each change of its text outdates pending bar clicks and searches again.
std::shared_ptr<toolbar::TextField> new_pin_find_field(PinView& view);

// Text selection is on over a current result with a layer, the pin is idle (no job, gesture,
// drawing or text drag), its menu is closed and no annotation edit is under way.
bool pin_text_layer_interactive(const PinView& view, const ui::Window& window);

// Mark all is offered on an unlocked pin over an image's recognition; a text pin's text is its own
// document, which marks would edit rather than cover.
bool pin_find_marking_allowed(const PinView& view);

// The geometry and content the bar acts on now.
PinFindLayoutKey pin_find_layout_key(const PinView& view, const ui::Window& window);

// The find keys, tried before the text layer's own and before the query field's: Ctrl+F opens
// (text selection on), F3 and Shift+F3 step with an open bar, Enter and Shift+Enter while the
// query field has focus, Escape closes an open bar, and Tab gives the keys from the query field
// back to the text. Nothing while the query field composes. True when taken.
bool handle_pin_find_key(PinView& view, const ui::KeyDownEvent& key, ui::Window& window);

// A key that reached the pin itself while the query field has the keyboard: the field was not
// drawn yet (Ctrl+F gave it the focus and the next key came before the frame). The key goes to the
// field once the frame drew it. True when taken.
bool defer_key_to_pin_find_query(PinView& view, const ui::KeyDownEvent& key, ui::Window& window);

// Open, previous, next or close, from a key or a committed click.
void apply_pin_find_command(PinView& view, ocr::FindAction code, ui::Window& window);

// Steps, selects, marks every match or changes the mark kind; `snapshot` is the clicked element's.
void run_pin_find_action(PinView& view, ocr::FindAction code, const PinFindAction* snapshot, ui::Window& window);

// The snapshot an element of the bar drawn now carries.
PinFindAction pin_find_action_snapshot(const PinView& view, ocr::FindAction code, const ui::Window& window);

// A press (install) or the release (arm) of a bar element carrying `snapshot`.
void install_or_arm_pin_find_action(PinView& view, bool arm, const PinFindAction& snapshot, ui::Window& window);

// The deferred end of a click: the armed action the ticket names, checked once more, runs.
void commit_pin_find_action(PinView& view, const PanelTicket& ticket, ui::Window& window);

// Whether a pending click still fits the pin: focus, layout, selection, mark colour and the bar.
bool pin_find_action_is_current(const PinView& view, const PinFindAction& action, const ui::Window& window);

// From the pin's release: a bar press that this release did not arm is dropped after the frame.
void drop_unarmed_pin_find_click(PinView& view, ui::Window& window);

// Drops a bar whose result is gone or changed, or whose pin left text selection.
void close_stale_pin_find(PinView& view);

// Empties the find cell and outdates every snapshot of the open bar.
void clear_pin_find_actions(PinView& view);

// A selection started on the image: pending clicks go, the bar forgets its current match (its
// query and matches stay).
void revoke_pin_find_for_image_selection(PinView& view);

// Before each render: a changed content drops the result, a stale bar closes, a pending click that
// no longer fits is dropped.
void check_pin_find_before_render(PinView& view, ui::Window& window);

// Re-runs a changed query, or relocates the current match for a changed zoom or size.
void refresh_pin_find(PinView& view, ui::Window& window);

}  // namespace brivanta::pin_window
