/*
 * Reads a field's reported text, own text, focus and composition into one value that no longer
 * depends on the field.
 */
#include "toolbar/text_field_snapshot.hpp"

#include "ui/app.hpp"

namespace brivanta::toolbar {

const std::string& text_field_text(const TextField& field) {
    const auto& text_override = field.text_override();
    // An override that is held wins even while its `active` flag is false.
    return text_override ? text_override->text : field.model().reported_text();
}

TextFieldSnapshot snapshot_text_field(const TextField& field, const ui::Window& window) {
    TextFieldSnapshot snapshot;
    snapshot.focused = field.focus_handle().is_focused(window);
    snapshot.text = field.model().text();
    snapshot.shown_text = text_field_text(field);
    snapshot.composing = field.model().composing();
    snapshot.focus_window = window.app().focus_window();
    return snapshot;
}

}  // namespace brivanta::toolbar
