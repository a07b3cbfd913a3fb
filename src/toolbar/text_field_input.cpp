#include "toolbar/text_field_input.hpp"

#include "toolbar/utf16_offsets.hpp"

namespace brivanta::toolbar {

std::u16string TextFieldInput::text_for_range(ui::Utf16Range range) { return model_->text_for_range(range); }

void TextFieldInput::unmark_text() {
    model_->unmark(active());
    changed();
}

void TextFieldInput::replace_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text) {
    model_->replace_text_in_range(range, to_utf8(text), active());
    changed();
}

void TextFieldInput::replace_and_mark_text_in_range(std::optional<ui::Utf16Range> range, std::u16string_view text,
                                                    std::optional<ui::Utf16Range> selected) {
    model_->replace_and_mark_text_in_range(range, to_utf8(text), selected, active());
    changed();
}

std::optional<ui::Bounds> TextFieldInput::bounds_for_range(ui::Utf16Range range) {
    if (!hooks_.bounds_for_bytes) return std::nullopt;
    // A masked field shows one "*" per byte of the text, so its ranges map by the real text.
    const auto [a, b] = utf16_range_to_byte_range(model_->text(), range.start, range.end);
    return hooks_.bounds_for_bytes(a, b);
}

std::optional<std::size_t> TextFieldInput::character_index_for_point(ui::Point point) {
    const auto offset = hooks_.index_for_point ? hooks_.index_for_point(point) : 0;
    return byte_offset_to_utf16(model_->text(), offset);
}

std::size_t TextFieldInput::text_length() { return byte_offset_to_utf16(model_->text(), model_->text().size()); }

}  // namespace brivanta::toolbar
