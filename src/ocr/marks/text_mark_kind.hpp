#pragma once

#include <cstdint>
#include <string_view>

#include "core/bilingual_text.hpp"

// The four ways a text mark lies over recognised text, and their names in menus and buttons.
namespace brivanta::ocr {

enum class TextMarkKind : std::uint8_t { Highlight = 0, Underline = 1, Wave = 2, Strike = 3 };

// Any byte above 3 reads as Highlight.
TextMarkKind text_mark_kind_from_byte(std::uint8_t value);

core::BilingualText text_mark_kind_name(TextMarkKind kind);
// The mark-all button's label ("全部高亮" / "Highlight all" …).
core::BilingualText text_mark_all_label(TextMarkKind kind);
// The element id of the kind's entry in the kind menu.
std::string_view text_mark_kind_element_id(TextMarkKind kind);

}  // namespace brivanta::ocr
