#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/history.hpp"
#include "core/error.hpp"

// A text pin's live history before it is stored: steps that change nothing are left out (a batch
// whose members all went is one of them), and the history may nest batches 8 levels below the top
// and keep 8192 commands over both stacks. Over either limit the mapping fails on a size limit,
// so that the store drops the oldest steps and tries again instead of losing the pin.
namespace brivanta::pin {

inline constexpr const char* kTextHistoryMappingTooDeep = "文字历史映射嵌套深度超过上限";
inline constexpr const char* kTextHistoryMappingTooMany = "文字历史映射命令节点超过上限";

// One command at batch depth `depth` (0 at the top) without its empty parts, or nothing when it
// changes nothing; `kept` counts the commands kept so far, batches and members once each.
core::Result<std::optional<annotation::HistoryCommand>> prune_command(const annotation::HistoryCommand& command,
                                                                      std::size_t depth, std::uint64_t& kept);

// Every command of a stack through prune_command, in order, sharing `kept`.
core::Result<std::vector<annotation::HistoryCommand>> prune_commands(const std::vector<annotation::HistoryCommand>& commands,
                                                                     std::uint64_t& kept);

// Both stacks of a state pruned with one count.
core::Result<annotation::DocumentHistoryState> prune_history_stacks(annotation::DocumentHistoryState state);

// The state a text pin stores of its document: the newest steps (at most 128), pruned and
// rebuilding soundly; steps go, the farthest from the current content first, while pruning or
// rebuilding fails on a size limit.
core::Result<annotation::DocumentHistoryState> bounded_text_pin_history(const annotation::AnnotationDocument& document);

}  // namespace brivanta::pin
