#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "annotation/text/single_line.hpp"
#include "core/bilingual_text.hpp"
#include "ui/input.hpp"
#include "ui/text_input.hpp"

// The editing state of the one text field of every window: text, caret and selection on UTF-8
// byte offsets, the input method's composition, the edit path with its budget, and the key map.
// The widget (text_field) draws it and routes focus; this part is free of windows.
namespace brivanta::toolbar {

enum class TextFieldKind : std::uint8_t { Plain, Form, Multiline, Controlled };
enum class TextFieldEvent : std::uint8_t { Changed = 0, Submit = 1 };

// What a controlled field tells its owner: the live text after an edit (and whether it is an
// open composition), the committed text when it changed, Enter (Finished, not cancelled) or
// Escape (cancelled), and focus coming or going.
struct ControlledTextEvent {
    enum class Kind : std::uint8_t { Edited, Committed, Finished, FocusChanged };
    Kind kind = Kind::Edited;
    std::string text;   // Edited, Committed
    bool flag = false;  // Edited: composing; Finished: cancelled; FocusChanged: focused
    friend bool operator==(const ControlledTextEvent&, const ControlledTextEvent&) = default;
};

inline constexpr std::size_t kSingleLineBudget = 4096;
inline constexpr std::size_t kMultilineBudget = 65536;

// Where copied text goes and pasted text comes from. `set_primary` is X11's PRIMARY selection,
// offered the selected text of fields that are not masked.
struct TextFieldClipboard {
    std::function<void(const std::string&)> copy;
    std::function<std::optional<std::string>()> paste;
    std::function<void(const std::string&)> set_primary;
};

enum class KeyResult : std::uint8_t { NotHandled, Handled, FocusNext, FocusPrevious };

class TextFieldModel {
public:
    // The whole initial text is selected with the caret at its end.
    static TextFieldModel plain(std::string initial, std::string placeholder);
    static TextFieldModel form(std::string initial, core::BilingualText placeholder);
    // Caret at the end, nothing selected.
    static TextFieldModel multiline(std::string initial, std::string placeholder);
    // One line kept in single-line form (`normalize_single_line_text`) whose committed text the
    // owner follows through `ControlledTextEvent`s; the whole initial text is selected.
    static TextFieldModel controlled(std::string initial, std::string placeholder);

    TextFieldKind kind() const { return kind_; }
    bool single_line() const { return kind_ != TextFieldKind::Multiline; }
    const std::string& text() const { return text_; }
    // What the owner reads as the field's text: a controlled field's committed text (an open
    // composition left out), every other field's live text.
    const std::string& reported_text() const;
    // The text as drawn and as the input method reads it: one "*" per byte while masked.
    std::string shown_text() const;
    std::size_t selection_start() const { return start_; }
    std::size_t selection_end() const { return end_; }
    bool reversed() const { return reversed_; }
    std::size_t head() const { return reversed_ ? start_ : end_; }
    bool composing() const { return composing_; }
    std::pair<std::size_t, std::size_t> marked() const { return marked_; }
    bool enabled() const { return enabled_; }
    bool masked() const { return masked_; }
    std::string_view placeholder() const;

    void set_masked(bool masked) { masked_ = masked; }
    void set_enabled(bool enabled);
    // Replaces the text without an event: caret at the end, composition and restore points gone.
    void set_text(std::string text);
    void select_range(std::size_t anchor, std::size_t head);
    // Typed text over the selection, as the owners insert tokens.
    void insert_text(std::string_view text);

    // The input-method contract, on UTF-16 ranges. `active` is: the window is active and the
    // field focused (form and multi-line fields ignore replacements otherwise).
    std::u16string text_for_range(ui::Utf16Range& range) const;
    std::optional<ui::Utf16Range> selected_range() const;
    std::optional<ui::Utf16Range> marked_range() const;
    void unmark(bool active);
    void replace_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text, bool active);
    void replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::string_view text,
                                        std::optional<ui::Utf16Range> selected, bool active);
    // Focus lost or window deactivated: the text before the composition comes back.
    void abandon_composition();

    KeyResult key_down(const ui::KeyDownEvent& event, const TextFieldClipboard& clipboard);
    // Pointer: a press at a text offset (Shift extends), a drag to one, the release.
    void press_at(std::size_t offset, bool shift);
    void drag_to(std::size_t offset);
    void release() { dragging_ = false; }
    // The selected text X11 offers as PRIMARY: none while masked or nothing is selected.
    std::optional<std::string> primary_selection() const;
    bool dragging() const { return dragging_; }

    // A controlled field reports focus changes, each once.
    void report_focus(bool focused);

    // Events since the last call, in order.
    std::vector<TextFieldEvent> take_events() { return std::exchange(events_, {}); }
    std::vector<ControlledTextEvent> take_controlled_events() { return std::exchange(controlled_events_, {}); }

private:
    struct RestorePoint {
        std::string text;
        std::size_t start = 0, end = 0;
        bool reversed = false;
    };

    TextFieldModel(TextFieldKind kind, std::string initial);
    void replace_range(std::optional<ui::Utf16Range> range, std::string_view text, bool composing,
                       std::optional<ui::Utf16Range> selected);
    std::string normalize(std::string_view text) const;
    void set_selection(std::size_t anchor, std::size_t head);
    void emit_event(TextFieldEvent event) { events_.push_back(event); }
    void emit_controlled(ControlledTextEvent::Kind kind, std::string text, bool flag) {
        controlled_events_.push_back({kind, std::move(text), flag});
    }
    // After an edit of a controlled field: the live text, and the committed text when it changed.
    void sync_controlled();

    TextFieldKind kind_;
    std::string text_;
    std::string placeholder_;
    core::BilingualText form_placeholder_;
    std::size_t start_ = 0, end_ = 0;
    bool reversed_ = false;
    bool composing_ = false;
    std::pair<std::size_t, std::size_t> marked_{0, 0};
    std::optional<RestorePoint> restore_;
    bool dragging_ = false;
    std::size_t drag_anchor_ = 0;
    bool enabled_ = true;
    bool masked_ = false;
    std::vector<TextFieldEvent> events_;
    annotation::ControlledTextAdapter adapter_;
    bool focus_reported_ = false;
    std::vector<ControlledTextEvent> controlled_events_;
};

// The capture window's watermark input: a controlled field holding the watermark's text, with
// the placeholder "输入水印文字" / "Enter watermark text".
TextFieldModel new_watermark_text_field(std::string text);

}  // namespace brivanta::toolbar
