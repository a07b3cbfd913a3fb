#pragma once

#include <optional>
#include <string>

#include "toolbar/text_field.hpp"
#include "ui/window.hpp"

// What a text field reports and holds, for the self-tests that type into windows: its reported
// text and a snapshot of its texts, focus and composition.
namespace brivanta::toolbar {

// The override's text while the field holds a `TextFieldOverride`, else its own text (a
// controlled field's committed text).
const std::string& text_field_text(const TextField& field);

struct TextFieldSnapshot {
    std::string text;        // the field's own text
    std::string shown_text;  // what `text_field_text` reports
    bool focused = false;    // the field holds the focus inside `window`
    bool composing = false;  // an input method holds marked text in the field
    // The window of the app that has the keyboard focus at that moment, whatever `focused` says.
    std::optional<ui::WindowHandle> focus_window;
};

TextFieldSnapshot snapshot_text_field(const TextField& field, const ui::Window& window);

}  // namespace brivanta::toolbar
