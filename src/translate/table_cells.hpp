#pragma once

#include <cstddef>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "ocr/table/grid.hpp"
#include "translate/chat_transport.hpp"
#include "translate/translation_cells.hpp"
#include "translate/translation_service.hpp"

// A recognised table translated cell by cell, in batches of at most 64 cells and 12,000
// characters, into a copy of its grid; the grid shown stays as it was.
namespace brivanta::translate {

inline constexpr std::size_t kBatchCells = 64;
inline constexpr std::size_t kBatchCharacters = 12000;

// The cells [first, end) of the grid, protected, with the ids "c" + their index in the grid.
std::vector<TranslationCell> protect_grid_cells(const ocr::TableGrid& grid, std::size_t first, std::size_t end);

// The end of the batch that starts at `first`, or none when a single cell is over the
// character limit.
std::optional<std::size_t> table_batch_end(const ocr::TableGrid& grid, std::size_t first);

// Blocking; checks `cancel` between batches and while a reply is read.
core::Result<ocr::TableGrid> translate_table_cells(const ChatClientOptions& options, const TranslationService& service,
                                                   const ocr::TableGrid& grid, const core::CancelToken& cancel);

}  // namespace brivanta::translate
