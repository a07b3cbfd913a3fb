#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ui/box_model.hpp"

namespace brivanta::ui {

// A range of UTF-16 code units, as input methods count them.
struct Utf16Range {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// The text-input contract of the focused editable element, registered while it paints. The
// window turns the input method's composition (preedit) and commits into these calls.
class TextInputHandler {
public:
    virtual ~TextInputHandler() = default;
    virtual std::u16string text_for_range(Utf16Range range) = 0;
    virtual std::optional<Utf16Range> selected_range() = 0;
    virtual std::optional<Utf16Range> marked_range() = 0;
    virtual void unmark_text() = 0;
    // Replaces `range` (nullopt: the marked text, else the selection) and unmarks.
    virtual void replace_text_in_range(std::optional<Utf16Range> range,
                                       std::u16string_view text) = 0;
    // Replaces like above and marks the new text; `selected` is the caret/selection inside it.
    virtual void replace_and_mark_text_in_range(std::optional<Utf16Range> range,
                                                std::u16string_view text,
                                                std::optional<Utf16Range> selected) = 0;
    // Window coordinates (logical) of the text in `range`, for placing the candidate window.
    virtual std::optional<Bounds> bounds_for_range(Utf16Range range) = 0;
    virtual std::optional<std::size_t> character_index_for_point(Point point) = 0;
    // The whole text's length in UTF-16 units.
    virtual std::size_t text_length() = 0;
};

} // namespace brivanta::ui
