#pragma once

#include "annotation/document.hpp"
#include "annotation/history.hpp"
#include "core/error.hpp"

namespace brivanta::annotation {

// Undo and redo together may hold at most this many commands in a rebuilt document; a live
// document never holds more, so a stored history beyond it did not come from one.
inline constexpr std::size_t kMaxRebuiltSteps = 128;

// Whether a restore check failed on a size limit (the history budget exceeded error). Holds for
// the errors of the restore checks and of the rebuild; such a failure may pass once older steps
// are dropped, every other failure refuses the history for good.
inline bool is_history_budget_exceeded(const core::Error& error) { return error.kind() == core::ErrorKind::budget; }

// A command whose before and after sides are equal, a clear of nothing, or a batch of such
// commands. Inserts and removes always change something.
bool command_has_no_effect(const HistoryCommand& command);

// Builds a live document from a stored or handed-over state (change stamp, revision and merge key
// fresh) once it has proven sound: the state check, at most 128 steps, every command within the
// shared budget and with an effect, and undo and redo each replayed there and back on a copy
// landing on the stored content again. The first failure is the result; nothing is repaired.
core::Result<AnnotationDocument> rebuild_document_from_history(const DocumentHistoryState& state);

}  // namespace brivanta::annotation
