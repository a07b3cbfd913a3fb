#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/error.hpp"
#include "translate/protection.hpp"

// Cells of a table travel to the service as one JSON object {"cells":[{"id","text"}]} and come
// back in the same form; only cells with letters are sent.
namespace brivanta::translate {

struct TranslationCell {
    std::string id;
    ProtectedText text;
};

// Compact JSON of the cells with letters, in cell order.
std::string build_cells_payload(std::span<const TranslationCell> cells);

// One (id, text) pair per cell in cell order: sent cells restored from the reply, the others as
// they were. The reply must hold exactly the sent ids, each once, and nothing else.
core::Result<std::vector<std::pair<std::string, std::string>>>
read_cells_reply(std::span<const TranslationCell> cells, std::string_view reply);

}  // namespace brivanta::translate
