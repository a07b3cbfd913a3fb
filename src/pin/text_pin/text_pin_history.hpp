#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "annotation/document.hpp"
#include "core/error.hpp"
#include "pin/rich_text_conversion.hpp"
#include "pin/text_document.hpp"

// The undo and redo of a plain text pin in their stored form and back. The live history may hold
// any command; the stored one only text objects, their identities, groups and order, so anything
// else is refused here and the pin is kept as a mixed one instead. A stored history is outside
// data: every node, object, text byte and group reference it brings is counted as it is read, and
// the size limits fail with the text history budget error so that callers can drop old steps.
namespace brivanta::pin {

// What one conversion of a document (its current objects and both stacks) has met so far.
struct TextHistoryCounters {
    std::uint64_t references = 0;         // objects, current and inside commands; at most 4096
    std::uint64_t text = 0;               // their text bytes; at most 262,144
    std::uint64_t nested_references = 0;  // nested group path lengths; at most 32,768
    std::uint64_t nodes = 0;              // commands, batch members included; at most 8192
};

// The stored history of a live state that holds text objects alone: current ids, groups and
// nested paths, both clocks and both stacks. The state must rebuild soundly; a crop mask, a long
// clip, more than 64 current objects or any object other than a text object is refused.
core::Result<WireTextHistory> text_history_from_document(const annotation::DocumentHistoryState& state);

// The live state of a plain document: with a history its stored identities, clocks and steps,
// without one the objects under ids 1, 2, 3 … and empty stacks. The state is not yet replayed.
core::Result<annotation::DocumentHistoryState> document_from_text_history(const WireTextDocument& document,
                                                                         const FontNameResolver& resolve_font);

// One live command at batch depth `depth` (0 at the top) in stored form.
core::Result<WireTextCommand> text_command_from_history_command(const annotation::HistoryCommand& command,
                                                                TextHistoryCounters& counters, std::size_t depth);

// One stored command back into a live one, refusing steps that change nothing.
core::Result<annotation::HistoryCommand> history_command_from_text_command(const WireTextCommand& command,
                                                                           TextHistoryCounters& counters,
                                                                           const FontNameResolver& resolve_font,
                                                                           std::size_t depth);

// 2 when a current object sits in a nested group or a step carries nested group data (a nested
// groups change, or an inserted, removed or cleared object with a nested path), else 1.
std::uint32_t text_history_version(const std::vector<std::vector<std::uint64_t>>& current_paths,
                                   const std::vector<WireTextCommand>& undo, const std::vector<WireTextCommand>& redo);

// Removes the step farthest from the current state in the longer stack (undo on a tie) and sets
// the version again; false when both stacks are empty.
bool drop_oldest_text_history_step(WireTextHistory& history);

// One step less in a text pin document: from a mixed document's own history, or from a plain
// one's, whose version then follows the rich text left. False when nothing could be dropped.
bool trim_text_pin_document_step(WireTextDocument& document);

}  // namespace brivanta::pin
