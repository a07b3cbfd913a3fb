#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/input.hpp"
#include "ui/text_input.hpp"

// Keys and input-method text for the annotation text being typed on the capture canvas: the same
// conventions as the text field (byte offsets inside, UTF-16 at the input method, whole grapheme
// clusters), over the editor's open text edit.
namespace brivanta::text_input {

inline constexpr std::size_t kAnnotationTextBudget = 4096;

// The editor's open text edit, as this input needs it; no text when no edit is open.
struct TextEditTarget {
    std::function<std::optional<std::string>()> text;
    // Replaces the byte range of the open edit's text (the editor refits the box).
    std::function<void(std::size_t start, std::size_t end, std::string_view text)> replace;
    // Enter, Escape, or Backspace and Delete on an empty text: the host finishes the edit.
    std::function<void()> finish;
    std::function<void(const std::string&)> copy;
    std::function<std::optional<std::string>()> paste;
};

// Drops the C0 controls other than tab, line feed and carriage return, which pasted or composed
// annotation text would otherwise carry into the document (a NUL cannot even be copied out).
std::string drop_control_characters(std::string_view text);

enum class KeyClass : std::uint8_t { Pass, Consume, Finish, LineBreak, FinishWhenEmpty, Ordinary };
KeyClass classify_text_edit_key(const ui::KeyDownEvent& key, bool composing, bool text_empty);

class AnnotationTextInput {
public:
    explicit AnnotationTextInput(TextEditTarget target) : target_(std::move(target)) {}

    bool composing() const { return composing_; }
    std::pair<std::size_t, std::size_t> selection() const { return {start_, end_}; }
    bool reversed() const { return reversed_; }

    // Places anchor and caret (byte offsets), as a pointer press in the text does.
    void select(std::size_t anchor, std::size_t head);
    // The tool or edit mode changed: no composition, the whole text selected.
    void reset_text_input_composition();
    // True when the key was handled (consumed).
    bool text_edit_key_down(const ui::KeyDownEvent& key);

    // The input-method contract.
    std::u16string text_for_range(ui::Utf16Range& range) const;
    std::optional<ui::Utf16Range> selected_range() const;
    std::optional<ui::Utf16Range> marked_range() const;
    void unmark() { composing_ = false; }
    void replace_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text);
    void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                                        std::optional<ui::Utf16Range> selected);
    std::size_t caret_index() const;

private:
    void text_edit_replace(std::optional<ui::Utf16Range> range, std::string_view text, bool composing,
                           std::optional<ui::Utf16Range> selected);

    TextEditTarget target_;
    bool composing_ = false;
    std::pair<std::size_t, std::size_t> marked_{0, 0};
    bool dragging_ = false;
    std::size_t start_ = 0, end_ = 0;
    bool reversed_ = false;
};

}  // namespace brivanta::text_input
