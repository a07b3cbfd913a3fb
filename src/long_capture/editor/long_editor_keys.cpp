/*
 * Translates key presses into view movement or editor commands, in three stages: Space, scrolling
 * keys, then shortcuts. The first stage that takes the key returns, and a key none of them takes
 * is left unhandled. The held-Space flag is shared with the pointer state and lasts until the key
 * is released.
 */
#include "long_capture/editor/long_editor_view.hpp"

#include <optional>
#include <string>

// The long editor's keys: scrolling, the held Space, and the shortcuts of its commands.
namespace brivanta::long_capture {
namespace {

using Cmd = LongEditorCommand;

constexpr float kKeyStep = 60;  // logical pixels per arrow key
// Farther than the content reaches; Home and End overshoot by it and rely on clamp_view to come
// back to the edge.
constexpr float kFarAway = 1'000'000'000;

bool no_modifier(const ui::Modifiers& m) { return !m.control && !m.alt && !m.shift && !m.platform && !m.function; }
bool control_alone(const ui::Modifiers& m) { return m.control && !m.alt && !m.shift && !m.platform && !m.function; }

}  // namespace

LongEditorKeyResult LongEditor::key_down(const ui::KeyDownEvent& key) {
    LongEditorKeyResult result;
    const ui::Modifiers& m = key.modifiers;
    const std::string& k = key.key;
    if (k == "space" && no_modifier(m)) {
        result.handled = true;
        // Repeats of a held Space find the flag already set and ask for no repaint.
        result.outcome.repaint = !pointer_.space_held;
        pointer_.space_held = true;
        return result;
    }
    // Converts the logical step to the view's pixels: at scale 1.5 an arrow key moves 90.
    const float step = kKeyStep * scale_;
    // A positive value moves the image's origin forward, showing earlier content. Left and right
    // act like up and down because there is one long axis, whichever way it runs. Page keys move
    // 90% of the canvas, keeping a tenth in sight.
    std::optional<float> scroll;
    if (no_modifier(m)) {
        if (k == "up" || k == "left") scroll = step;
        else if (k == "down" || k == "right") scroll = -step;
        else if (k == "pageup") scroll = 0.9f * canvas_along_length();
        else if (k == "pagedown") scroll = -0.9f * canvas_along_length();
    }
    if (scroll || (no_modifier(m) && (k == "home" || k == "end"))) {
        const float zoom = viewport_.zoom();
        if (k == "home") set_along_origin(canvas_along_start() + kFarAway * zoom);
        else if (k == "end") set_along_origin(canvas_along_start() - (along_size() + kFarAway) * zoom);
        else set_along_origin(along_origin() + *scroll);
        // Must follow each origin change above, since none of them respects the limits itself.
        clamp_view();
        result.handled = true;
        result.outcome.repaint = true;
        return result;
    }
    // Escape works in two steps: it clears a selection or drag first and returns to the capture
    // only when there is neither. Enter, Delete and Backspace without a selection stay unhandled.
    // Zooming in tolerates Shift, as "+" is a shifted key on many layouts.
    std::optional<Cmd> command;
    const bool dragging = !drag_.is<DragIdle>();
    const bool selected = selection_.band().has_value();
    if (k == "escape" && no_modifier(m)) command = selected || dragging ? Cmd::clear_selection : Cmd::return_to_capture;
    else if ((k == "enter" || k == "delete" || k == "backspace") && no_modifier(m) && selected) command = Cmd::delete_selection;
    else if (k == "z" && control_alone(m)) command = Cmd::undo;
    else if (k == "z" && m.control && m.shift && !m.alt && !m.platform && !m.function) command = Cmd::redo;
    else if (k == "y" && control_alone(m)) command = Cmd::redo;
    else if (k == "s" && control_alone(m)) command = Cmd::save;
    else if (k == "c" && control_alone(m)) command = Cmd::copy;
    else if (k == "0" && control_alone(m)) command = Cmd::fit_cross;
    else if (k == "1" && control_alone(m)) command = Cmd::actual_size;
    else if ((k == "equal" || k == "plus") && m.control && !m.alt && !m.platform && !m.function) command = Cmd::zoom_in;
    else if (k == "minus" && control_alone(m)) command = Cmd::zoom_out;
    if (!command) return result;
    // Set before the checks below, so a shortcut that may not run now is still consumed.
    result.handled = true;
    // These do not repeat while the key is held: otherwise a held Escape would clear the selection
    // and then leave the editor. Undo, redo and zoom may repeat.
    const bool once = *command == Cmd::delete_selection || *command == Cmd::clear_selection || *command == Cmd::copy ||
                      *command == Cmd::save || *command == Cmd::return_to_capture;
    if ((key.is_repeat && once) || status_.busy()) return result;
    bool may_run = true;
    if (*command == Cmd::delete_selection || *command == Cmd::undo || *command == Cmd::redo || *command == Cmd::revert)
        may_run = command_enabled(*command);
    else if (*command == Cmd::clear_selection)
        may_run = selected || dragging;
    if (may_run) result.outcome = run(*command);
    return result;
}

void LongEditor::key_up(const ui::KeyUpEvent& key) {
    // Modifiers are ignored here, so releasing Space with Ctrl down still ends the hold.
    if (key.key == "space") pointer_.space_held = false;
}

}  // namespace brivanta::long_capture
