/*
 * Tells whether a recorded command is or contains a long-clip edit, searching nested batches
 * recursively and stopping at the first hit.
 */
#include "ocr/long_clip_history.hpp"

#include <algorithm>

namespace brivanta::ocr {

bool history_entry_has_long_clip_edit(const annotation::HistoryCommand& command) {
    if (std::holds_alternative<annotation::LongClipCommand>(command.kind)) return true;
    const auto* batch = std::get_if<annotation::BatchCommand>(&command.kind);
    return batch && std::ranges::any_of(batch->commands, history_entry_has_long_clip_edit);
}

}  // namespace brivanta::ocr
