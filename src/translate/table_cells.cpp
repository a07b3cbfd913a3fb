/*
 * Translates a recognised table by sending its cells in consecutive batches and writing each reply
 * into a copy of the grid. `table_batch_end` picks where a batch stops, `protect_grid_cells`
 * prepares its cells, and `translate_table_cells` runs the exchange and moves on to the next
 * batch. The copy is returned only after every batch has succeeded, so a failure part way never
 * yields a half-translated table.
 */
#include "translate/table_cells.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "translate/chat_exchange.hpp"
#include "translate/chat_protocol.hpp"
#include "translate/run_messages.hpp"
#include "translate/text_characters.hpp"

namespace brivanta::translate {

// Ids use the index in the whole grid, not in the batch: a batch starting at 64 begins with "c64".
// The caller keeps `end` within the grid.
std::vector<TranslationCell> protect_grid_cells(const ocr::TableGrid& grid, std::size_t first, std::size_t end) {
    std::vector<TranslationCell> cells;
    for (std::size_t i = first; i < end; ++i) cells.push_back({"c" + std::to_string(i), protect_text(grid.cells[i].text)});
    return cells;
}

std::optional<std::size_t> table_batch_end(const ocr::TableGrid& grid, std::size_t first) {
    // `first` must be a valid index. The first cell is always taken, so a returned end is at least
    // `first` + 1 and the caller's loop advances.
    std::size_t characters = character_count(grid.cells[first].text);
    if (characters > kBatchCharacters) return std::nullopt;
    std::size_t end = first + 1;
    while (end < grid.cells.size() && end - first < kBatchCells) {
        const std::size_t next = character_count(grid.cells[end].text);
        // Exactly 12,000 characters still fit. With cells of 7,000, 4,000 and 2,000, the first two
        // make 11,000 and the third would make 13,000, so the batch ends after two.
        if (characters + next > kBatchCharacters) break;
        characters += next;
        ++end;
    }
    return end;
}

core::Result<ocr::TableGrid> translate_table_cells(const ChatClientOptions& options, const TranslationService& service,
                                                   const ocr::TableGrid& grid, const core::CancelToken& cancel) {
    if (!ocr::validate_table_grid(grid)) return std::unexpected(table_structure_lost_error());
    ocr::TableGrid translated = grid;
    std::string joined;
    for (const auto& cell : grid.cells) joined += (joined.empty() ? "" : "\n") + cell.text;
    // The target is resolved once from the text of all cells, so every batch is translated into
    // the same language.
    const std::string target = resolve_target_language(service.target_language, joined);
    for (std::size_t first = 0; first < grid.cells.size();) {
        if (cancel.is_cancelled()) return std::unexpected(translation_cancelled_error());
        const auto end = table_batch_end(grid, first);
        if (!end) return std::unexpected(table_structure_lost_error());
        const auto cells = protect_grid_cells(grid, first, *end);
        // A batch without letters outside its protected spans is not sent; its cells keep the text
        // copied from the source grid.
        if (std::ranges::any_of(cells, [](const auto& cell) { return cell.text.has_letters; })) {
            const std::string body =
                build_chat_request_body(service, build_cells_payload(cells), target, false, PayloadMode::cells);
            BRIVANTA_TRY(const std::string reply,
                         exchange_chat_reply(options, service, body, [](std::string_view) { return true; },
                                             [&cancel] { return !cancel.is_cancelled(); }));
            // Cancellation can arrive after the last check made during the exchange, so it is
            // tested again before the reply is used.
            if (cancel.is_cancelled()) return std::unexpected(translation_cancelled_error());
            BRIVANTA_TRY(const auto pairs, read_cells_reply(cells, reply));
            // The reader took exactly the ids sent, "c" + an index of this batch, in cell order.
            for (std::size_t i = 0; i < pairs.size(); ++i) translated.cells[first + i].text = pairs[i].second;
        }
        first = *end;
    }
    // The new texts are checked by the same validation as the source grid before the table is
    // handed out.
    if (!ocr::validate_table_grid(translated)) return std::unexpected(table_structure_lost_error());
    return translated;
}

}  // namespace brivanta::translate
