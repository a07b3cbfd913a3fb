#pragma once

#include <cstdint>
#include <unordered_set>

#include "annotation/document.hpp"
#include "annotation/history.hpp"
#include "core/error.hpp"

namespace brivanta::annotation {

// Checks that prove a stored or handed-over history sound before it becomes live. Each failure is
// one Chinese-only text; a failed size limit has ErrorKind::budget (the history budget exceeded
// error, which callers that can drop old steps retry on), every other failure ErrorKind::bad_input.

inline constexpr std::size_t kMaxRestoredObjects = 1024;
inline constexpr std::uint64_t kMaxStateTotal = 32768;
inline constexpr std::uint64_t kMaxHistoryNodes = 8192;
inline constexpr std::size_t kMaxBatchDepth = 8;
inline constexpr std::uint64_t kMaxHistoryPayload = 32768;

// Shared by every command check of one restore.
struct HistoryBudget {
    std::uint64_t node_count = 0;
    std::uint64_t payload_total = 0;
    std::unordered_set<ObjectId> inserted_ids;
};

// Objects + inner links + (long clip cuts + 1), the starting payload of a restore's budget.
std::uint64_t document_state_total(const AnnotationDocument& document);

core::Result<void> check_document_state(const AnnotationDocument& document);
core::Result<void> check_document_entries(std::uint64_t id_clock, std::uint64_t group_clock,
                                          const std::vector<DocumentEntry>& entries);
core::Result<void> check_history_command(std::uint64_t id_clock, std::uint64_t group_clock,
                                         const HistoryCommand& command, HistoryBudget& budget, std::size_t depth);
// Applies the command when the document holds what its source side expects, then checks the state.
core::Result<void> apply_command_checked(AnnotationDocument& document, const HistoryCommand& command,
                                         Direction direction);

}  // namespace brivanta::annotation
