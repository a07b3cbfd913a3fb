/*
 * Strips the commands that change nothing from a live history and holds the rest to a nesting
 * depth and a total count. bounded_text_pin_history passes a callback to keep_newest_history that
 * prunes both stacks and then checks that the result still rebuilds. One `kept` counter runs from
 * the undo stack into the redo stack, so the two share a single allowance.
 */
#include "pin/text_pin/text_history_pruning.hpp"

#include "annotation/history_rebuild.hpp"
#include "annotation/model_error.hpp"
#include "pin/document_snapshot.hpp"

namespace brivanta::pin {
namespace {

// A command on the stack itself has depth 0, so one at depth 8 still passes and one at depth 9
// fails.
constexpr std::size_t kMaxDepth = 8;
constexpr std::uint64_t kMaxKeptCommands = 8192;

}  // namespace

core::Result<std::optional<annotation::HistoryCommand>> prune_command(const annotation::HistoryCommand& command,
                                                                      std::size_t depth, std::uint64_t& kept) {
    if (depth > kMaxDepth) return std::unexpected(annotation::model_budget_error(kTextHistoryMappingTooDeep));
    annotation::HistoryCommand mapped = command;
    if (auto* batch = std::get_if<annotation::BatchCommand>(&mapped.kind)) {
        std::vector<annotation::HistoryCommand> members;
        members.reserve(batch->commands.size());
        for (const auto& member : batch->commands) {
            BRIVANTA_TRY(auto pruned, prune_command(member, depth + 1, kept));
            if (pruned) members.push_back(std::move(*pruned));
        }
        batch->commands = std::move(members);
    }
    // This test has to follow the member loop, because only then does a batch that lost its
    // members show as empty. A dropped command returns before it is counted.
    if (annotation::command_has_no_effect(mapped)) return std::optional<annotation::HistoryCommand>{};
    // Members are counted before their batch: a batch with two kept members adds 3. The 8192nd
    // command passes and the 8193rd fails.
    if (++kept > kMaxKeptCommands) return std::unexpected(annotation::model_budget_error(kTextHistoryMappingTooMany));
    return std::optional{std::move(mapped)};
}

core::Result<std::vector<annotation::HistoryCommand>> prune_commands(const std::vector<annotation::HistoryCommand>& commands,
                                                                     std::uint64_t& kept) {
    std::vector<annotation::HistoryCommand> pruned;
    pruned.reserve(commands.size());
    for (const auto& command : commands) {
        BRIVANTA_TRY(auto mapped, prune_command(command, 0, kept));
        if (mapped) pruned.push_back(std::move(*mapped));
    }
    return pruned;
}

core::Result<annotation::DocumentHistoryState> prune_history_stacks(annotation::DocumentHistoryState state) {
    std::uint64_t kept = 0;
    BRIVANTA_TRY(state.undo_stack, prune_commands(state.undo_stack, kept));
    // Goes on from the undo stack's count: with 8000 kept there, 192 remain here.
    BRIVANTA_TRY(state.redo_stack, prune_commands(state.redo_stack, kept));
    return state;
}

core::Result<annotation::DocumentHistoryState> bounded_text_pin_history(const annotation::AnnotationDocument& document) {
    return keep_newest_history(document, [](annotation::DocumentHistoryState state) -> core::Result<annotation::DocumentHistoryState> {
        BRIVANTA_TRY(auto pruned, prune_history_stacks(std::move(state)));
        // Only success or failure matters here; the rebuilt document is dropped and the pruned
        // state returned.
        BRIVANTA_TRY_VOID(annotation::rebuild_document_from_history(pruned));
        return pruned;
    });
}

}  // namespace brivanta::pin
