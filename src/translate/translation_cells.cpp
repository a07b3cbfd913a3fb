/*
 * Turns the cells of one table into a JSON request and matches the JSON reply back to them. Both
 * functions must be given the same cells: each selects by `has_letters`, and the id is the sole
 * link between a sent text and its translation. Reading is all or nothing, so one bad entry
 * refuses the whole table.
 */
#include "translate/translation_cells.hpp"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "core/json/description.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

namespace {

struct CellText {
    std::string id;
    std::string text;
};
constexpr auto describe(core::json::Type<CellText>) {
    using core::json::field;
    return core::json::record("CellText", core::json::UnknownKeys::refuse, field("id", &CellText::id),
                              field("text", &CellText::text));
}

struct CellReply {
    std::vector<CellText> cells;
};
constexpr auto describe(core::json::Type<CellReply>) {
    return core::json::record("CellReply", core::json::UnknownKeys::refuse,
                              core::json::field("cells", &CellReply::cells));
}

}  // namespace

std::string build_cells_payload(std::span<const TranslationCell> cells) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& cell : cells) {
        if (!cell.text.has_letters) continue;
        nlohmann::ordered_json object;
        object["id"] = cell.id;
        object["text"] = cell.text.protected_text;
        list.push_back(std::move(object));
    }
    nlohmann::ordered_json payload;
    payload["cells"] = std::move(list);
    // Indent -1 gives a single line, non-ASCII text stays unescaped, and invalid UTF-8 becomes
    // U+FFFD where the default handler would throw.
    return payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

core::Result<std::vector<std::pair<std::string, std::string>>>
read_cells_reply(std::span<const TranslationCell> cells, std::string_view reply) {
    std::vector<std::pair<std::string, std::string>> restored;
    const bool any_sent = std::ranges::any_of(cells, [](const auto& c) { return c.text.has_letters; });
    // With nothing sent the reply is not read, so an empty one is accepted here although it would
    // fail as JSON.
    if (!any_sent) {
        for (const auto& cell : cells) restored.emplace_back(cell.id, cell.text.source);
        return restored;
    }
    auto parsed = core::json::read_text<CellReply>(trim_white_space(reply), core::json::InputKind::bytes);
    if (!parsed) return std::unexpected(protection_failed_error());
    std::map<std::string, std::string, std::less<>> by_id;
    for (auto& entry : parsed->cells) {
        // A repeated id is refused, since the map would silently keep just the first text.
        if (!by_id.emplace(std::move(entry.id), std::move(entry.text)).second)
            return std::unexpected(protection_failed_error());
    }
    std::size_t expected = 0;
    for (const auto& cell : cells) {
        if (!cell.text.has_letters) {
            restored.emplace_back(cell.id, cell.text.source);
            continue;
        }
        ++expected;
        const auto found = by_id.find(cell.id);
        if (found == by_id.end()) return std::unexpected(protection_failed_error());
        BRIVANTA_TRY(std::string text, restore_protected_text(cell.text, found->second));
        restored.emplace_back(cell.id, std::move(text));
    }
    // Every sent id was found by now, so a larger map means extra ids: 2 sent and 3 returned is
    // refused. Two sent cells sharing an id also fail, with 2 expected against 1 in the map.
    if (by_id.size() != expected) return std::unexpected(protection_failed_error());
    return restored;
}

}  // namespace brivanta::translate
