#pragma once

#include <functional>

#include <optional>
#include <string>

#include "core/error.hpp"
#include "pin_window/pin_action.hpp"
#include "ui/input.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// The pin's actions on recognised text: text selection on and off, recognising, copying all,
// the selection, joined paragraphs or a table, the next mark's colour, clearing the selection;
// and the keys and pointer drags that select text. The text goes to the clipboard through the
// pin's clipboard keeper.
namespace brivanta::pin_window {

class PinView;

// Busy: an output, a background job, image processing or colour picking runs, or a window
// gesture, a drawing stroke or a text drag is under way.
bool pin_is_busy(const PinView& view);

// The hint shown when text selection turns on: "拖选文字，Ctrl+C 复制；Esc 退出选字（菜单、输入优先）".
core::BilingualText pin_text_selection_hint();

// The keyboard may move the selection now: text selection of a local recognition of this content
// is on in the active window, nothing else is under way and the pin menu is closed.
bool pin_keyboard_may_select(const PinView& view, const ui::Window& window);

// Ok, or "Finish the current input or edit" while the pin is busy.
core::Result<void> check_pin_text_actions_ready(const PinView& view);

// Copies `text` and shows the outcome. Without `exact`, text made only of white space counts as
// empty.
void copy_pin_text(PinView& view, std::string text, bool exact);

// Puts `text` on the clipboard as it is and hands the outcome to `done`, on the UI thread while the
// pin lives.
void write_pin_text(PinView& view, std::string text, std::function<void(PinView&, const core::Result<void>&)> done);

// Copies the current table (tab-separated text, and HTML when the grid is kept), or shows why not.
void copy_pin_table(PinView& view);

// Whether the pin can offer its table: not busy, and a current table exists or the content can
// be recognised.
bool can_offer_pin_table(const PinView& view);

// A local recognition of the content now has text selection on and a selection to join.
bool pin_can_join_lines(const PinView& view);

// The whole recognised text when the installed result belongs to the content now.
std::optional<std::string> current_pin_recognized_text(const PinView& view);

// Hides the annotation toolbar and leaves annotation mode.
void leave_pin_annotation_toolbar(PinView& view, ui::Window& window);

// Ends a text drag and clears the selection (the highlight stays enabled, the tools hide).
void end_pin_text_drag(PinView& view, ui::Window& window);

// Codes 30 to 36, 38 and 39, and code 1 while text is selected. True when the action was one of
// them (it ran, or was refused with a notice).
bool run_pin_text_action(PinView& view, PinAction action, ui::Window& window);

// The keys the text layer takes before the key map: Ctrl+A, Ctrl+C, Ctrl+Alt+C, Esc (leaves text
// selection) and the selection-extending Shift+arrows, Shift+Home and Shift+End. True when the
// key was taken.
bool pin_text_key(PinView& view, ui::Window& window, const ui::KeyDownEvent& key);

// A left press with text selection on: starts a selection drag at the pointer (logical window
// pixels). True when the press was taken.
bool pin_text_press(PinView& view, ui::Window& window, ui::Point at);
// A pointer move while a selection drag runs; true when it was taken.
bool update_pin_text_drag(PinView& view, ui::Window& window, ui::Point at);
// Follows whether the pointer is over recognised text (the pin shows the I-beam there); true when
// that changed.
bool pin_text_hover(PinView& view, ui::Window& window, ui::Point at);
// The left button's release ends the drag; true when one ran.
bool pin_text_release(PinView& view, ui::Window& window, ui::Point at);

} // namespace brivanta::pin_window
