#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    // The same, and a key it leaves that types text (no Ctrl, Alt, platform or function key)
    // inserts that text.
    bool key_or_typed_text(const ui::KeyDownEvent& key);
    // The open edit's text; none without one.
    std::optional<std::string> text() const { return target_.text ? target_.text() : std::nullopt; }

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

// The window's input method speaks UTF-16 ranges of the open edit's text; the annotation input
// keeps byte offsets. Every call that may change the composition reports it (`composing`: a
// composition runs in an open edit). The candidate window goes to the caret box as the host last
// drew it.
class AnnotationInputBridge final : public ui::TextInputHandler {
public:
    AnnotationInputBridge(std::shared_ptr<AnnotationTextInput> input, std::shared_ptr<const std::optional<ui::Bounds>> caret_box,
                          std::function<void(bool)> composing)
        : input_(std::move(input)), caret_box_(std::move(caret_box)), composing_(std::move(composing)) {}

    std::u16string text_for_range(ui::Utf16Range range) override { return input_->text_for_range(range); }
    std::optional<ui::Utf16Range> selected_range() override { return input_->selected_range(); }
    std::optional<ui::Utf16Range> marked_range() override { return input_->marked_range(); }
    void unmark_text() override;
    void replace_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text) override;
    void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text,
                                        std::optional<ui::Utf16Range> selected) override;
    std::optional<ui::Bounds> bounds_for_range(ui::Utf16Range range) override;
    std::optional<std::size_t> character_index_for_point(ui::Point) override { return std::nullopt; }
    std::size_t text_length() override;

private:
    void noted();

    std::shared_ptr<AnnotationTextInput> input_;
    std::shared_ptr<const std::optional<ui::Bounds>> caret_box_;
    std::function<void(bool)> composing_;
};

}  // namespace brivanta::text_input
