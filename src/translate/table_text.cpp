/*
 * Splits tab-separated text into a layout of cell references and separators plus a list of
 * protected cells, then rebuilds the text from a translation reply. `read_table_text` records
 * whether each cell was quoted and keeps each separator's exact bytes. `finish_table_translation`
 * walks that layout in order, copying separators and looking up each cell's translation by id, so
 * the row and column structure comes from the source, not from the reply.
 */
#include "translate/table_text.hpp"

#include <map>

namespace brivanta::translate {

namespace {

constexpr std::string_view kSeparators = "\t\n\r";

// `at` must stand on a separator. Taking "\r\n" as one keeps an extra empty cell from appearing
// between the two bytes.
std::size_t separator_length(std::string_view text, std::size_t at) {
    return text.substr(at).starts_with("\r\n") ? 2 : 1;
}

}  // namespace

std::optional<TableTranslation> read_table_text(std::string_view text) {
    TableTranslation table;
    std::size_t at = 0;
    // Each pass reads one field and then one separator, and the loop ends only after a field.
    // Empty text therefore gives one empty cell, and "a" followed by a tab gives "a" and an empty
    // cell.
    while (true) {
        std::string content;
        bool quoted = false;
        if (at < text.size() && text[at] == '"') {
            quoted = true;
            std::size_t from = at + 1;
            while (true) {
                const std::size_t quote = text.find('"', from);
                if (quote == std::string_view::npos) return std::nullopt;
                content.append(text.substr(from, quote - from));
                // A doubled quote stands for one literal quote and the field goes on; a single one
                // closes it. The field "a""b" in quotes is read as a"b.
                if (quote + 1 < text.size() && text[quote + 1] == '"') {
                    content += '"';
                    from = quote + 2;
                    continue;
                }
                at = quote + 1;
                break;
            }
            // After the closing quote only a separator or the end of the text may follow.
            if (at < text.size() && kSeparators.find(text[at]) == std::string_view::npos)
                return std::nullopt;
        } else {
            const std::size_t end = std::min(text.find_first_of(kSeparators, at), text.size());
            content = std::string(text.substr(at, end - at));
            // A quote is accepted only in a quoted field, so a stray one makes the whole text
            // unreadable as a table.
            if (content.find('"') != std::string::npos) return std::nullopt;
            at = end;
        }
        std::string id = "c" + std::to_string(table.cells.size());
        // The id is copied here because the next line moves it into the cell; the two must stay in
        // this order.
        table.layout.emplace_back(CellReference{id, quoted});
        table.cells.push_back({std::move(id), protect_text(content)});
        if (at >= text.size()) break;
        const std::size_t length = separator_length(text, at);
        table.layout.emplace_back(Separator{std::string(text.substr(at, length))});
        at += length;
    }
    return table;
}

core::Result<std::string> finish_table_translation(const TableTranslation& table, std::string_view reply) {
    BRIVANTA_TRY(const auto pairs, read_cells_reply(table.cells, reply));
    // The map holds views, so the strings behind `pairs` must outlive it.
    const std::map<std::string_view, std::string_view> translated(pairs.begin(), pairs.end());
    std::string out;
    for (const auto& item : table.layout) {
        if (const auto* separator = std::get_if<Separator>(&item)) {
            out += separator->text;
            continue;
        }
        const auto& reference = std::get<CellReference>(item);
        const auto found = translated.find(reference.id);
        if (found == translated.end()) return std::unexpected(protection_failed_error());
        const std::string_view text = found->second;
        if (reference.quoted) {
            out += '"';
            for (const char c : text) {
                out += c;
                // Quotes inside are doubled again, undoing what `read_table_text` did: a"b is
                // written as "a""b".
                if (c == '"') out += '"';
            }
            out += '"';
        } else if (text.find_first_of("\t\n\r\"") != std::string_view::npos) {
            // An unquoted cell cannot hold a tab, a line break or a quote without changing how the
            // table reads, so such a translation is refused.
            return std::unexpected(protection_failed_error());
        } else {
            out += text;
        }
    }
    return out;
}

}  // namespace brivanta::translate
