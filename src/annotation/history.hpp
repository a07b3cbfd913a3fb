#pragma once

#include <span>

#include "annotation/document.hpp"

namespace brivanta::annotation {

enum class Direction : std::uint8_t { backward, forward };

// Applies one command in one direction; no history change. The command must fit the state.
void document_apply_command(AnnotationDocument& document, const HistoryCommand& command, Direction direction);

// Applies a new command and records it as one undo step (at most 128 are kept).
void document_execute_command(AnnotationDocument& document, HistoryCommand command);

// False when there is nothing to undo.
bool document_undo(AnnotationDocument& document);
void document_redo(AnnotationDocument& document);

// Replaces several objects as one step, extending the newest step while `key` matches it.
void document_replace_objects(AnnotationDocument& document, const std::vector<ObjectReplacement>& replacements,
                              const HistoryMergeKey& key);

bool history_command_equals(const HistoryCommand& a, const HistoryCommand& b);
bool document_entry_equals(const DocumentEntry& a, const DocumentEntry& b);

// True when a long-image clip command is among the commands, batches searched at any depth.
bool commands_contain_long_clip(std::span<const HistoryCommand> commands);

}  // namespace brivanta::annotation
