/*
 * Chooses between plain and table handling for a text and later sends the reply down the same
 * path. The variant made by prepare_translation_text carries that choice to needs_request and
 * finish_translation.
 */
#include "translate/prepared_translation.hpp"

#include <algorithm>

#include "ocr/graphemes.hpp"

namespace brivanta::translate {

PreparedTranslation prepare_translation_text(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        // A tab inside a protected span, such as inline code, is skipped and does not make the
        // text a table.
        if (const auto span = find_protected_span(text.substr(at))) {
            at += *span;
            continue;
        }
        if (text[at] == '\t') {
            // The table is read from the whole text, not from the tab onwards.
            if (auto table = read_table_text(text)) return std::move(*table);
            return InvalidTable{};
        }
        at += ocr::code_point_at(text, at).length;
    }
    return protect_text(text);
}

bool needs_request(const PreparedTranslation& prepared) {
    if (const auto* plain = std::get_if<ProtectedText>(&prepared)) return plain->has_letters;
    if (const auto* table = std::get_if<TableTranslation>(&prepared))
        return std::ranges::any_of(table->cells, [](const auto& cell) { return cell.text.has_letters; });
    return false;
}

core::Result<std::string> finish_translation(const PreparedTranslation& prepared, std::string_view reply) {
    if (const auto* plain = std::get_if<ProtectedText>(&prepared))
        return restore_protected_text(*plain, reply);
    if (const auto* table = std::get_if<TableTranslation>(&prepared))
        return finish_table_translation(*table, reply);
    // Reached only for InvalidTable.
    return std::unexpected(protection_failed_error());
}

}  // namespace brivanta::translate
