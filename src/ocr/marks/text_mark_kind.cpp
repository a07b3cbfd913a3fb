/*
 * Looks up a mark kind's texts and element id in one static table indexed by the kind's value,
 * with the getters sharing row_of.
 */
#include "ocr/marks/text_mark_kind.hpp"

#include <array>

namespace brivanta::ocr {

namespace {

struct KindRow {
    core::BilingualText name;
    core::BilingualText mark_all;
    std::string_view element_id;
};

// Rows must stay in the order of the TextMarkKind values, since position alone ties a row to its
// kind.
const std::array<KindRow, 4>& kind_rows() {
    static const std::array<KindRow, 4> rows = {{
        {{"高亮", "Highlight"}, {"全部高亮", "Highlight all"}, "find-kind-highlight"},
        {{"下划线", "Underline"}, {"全部下划线", "Underline all"}, "find-kind-underline"},
        {{"波浪线", "Wave"}, {"全部波浪线", "Wave all"}, "find-kind-wave"},
        {{"删除线", "Strike"}, {"全部删除线", "Strike all"}, "find-kind-strike"},
    }};
    return rows;
}

// The mask keeps the index inside the four rows even for a value cast from outside the enum: 5
// reads row 1.
const KindRow& row_of(TextMarkKind kind) { return kind_rows()[static_cast<std::size_t>(kind) & 3]; }

}  // namespace

TextMarkKind text_mark_kind_from_byte(std::uint8_t value) {
    return value <= 3 ? static_cast<TextMarkKind>(value) : TextMarkKind::Highlight;
}

core::BilingualText text_mark_kind_name(TextMarkKind kind) { return row_of(kind).name; }
core::BilingualText text_mark_all_label(TextMarkKind kind) { return row_of(kind).mark_all; }
std::string_view text_mark_kind_element_id(TextMarkKind kind) { return row_of(kind).element_id; }

}  // namespace brivanta::ocr
