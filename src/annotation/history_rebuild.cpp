/*
 * Turns a stored history state into a live document, or returns the first reason to refuse it. The
 * state is copied in, then content, step count, the budget of each command and steps without
 * effect are checked, and last both stacks are replayed on copies. The replay must stay last,
 * since it and the recursion into batches rely on the limits set by the earlier checks.
 */
#include "annotation/history_rebuild.hpp"

#include <algorithm>
#include <ranges>

#include "annotation/history_restore.hpp"
#include "annotation/model_error.hpp"

namespace brivanta::annotation {

namespace {

// Applies the commands in the given order and direction, each one continuous with the content
// it meets.
template <class Commands>
core::Result<void> replay(AnnotationDocument& document, Commands&& commands, Direction direction) {
    for (const HistoryCommand& command : commands) {
        BRIVANTA_TRY_VOID(apply_command_checked(document, command, direction));
    }
    return core::ok();
}

// Walks one stack away from the content and back (`away` from the newest command, then the
// opposite direction from the oldest) on a copy, which must end on the content it started from.
core::Result<void> check_round_trip(const AnnotationDocument& document, const std::vector<HistoryCommand>& stack,
                                    Direction away, const char* failure) {
    // Both stacks keep the command nearest the content at the back, so the walk away starts there
    // and the walk back runs from the front. With undo steps A, B, C it takes back C, B, A and
    // then applies A, B, C.
    const Direction back = away == Direction::forward ? Direction::backward : Direction::forward;
    AnnotationDocument copy = document_content_copy(document);
    BRIVANTA_TRY_VOID(replay(copy, stack | std::views::reverse, away));
    BRIVANTA_TRY_VOID(replay(copy, stack, back));
    // Each command may fit in turn and the walk still end elsewhere, so the final content is
    // compared as well.
    if (!document_content_equals(copy, document)) return model_refusal(failure);
    return core::ok();
}

}  // namespace

bool command_has_no_effect(const HistoryCommand& command) {
    return std::visit(
        [](const auto& c) -> bool {
            using Kind = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Kind, InsertCommand> || std::is_same_v<Kind, RemoveCommand>) {
                return false;
            } else if constexpr (std::is_same_v<Kind, ClearCommand>) {
                return c.entries.empty();
            } else if constexpr (std::is_same_v<Kind, BatchCommand>) {
                // An empty batch also counts as having no effect; one member that changes
                // something is enough to keep the batch.
                return std::ranges::all_of(c.commands, command_has_no_effect);
            } else if constexpr (std::is_same_v<Kind, ReplaceCommand>) {
                return annotation_equals(c.before, c.after);
            } else if constexpr (std::is_same_v<Kind, CropMaskCommand>) {
                return optional_lasso_mask_equals(c.before, c.after);
            } else {
                return c.before == c.after;
            }
        },
        command.kind);
}

core::Result<AnnotationDocument> rebuild_document_from_history(const DocumentHistoryState& state) {
    AnnotationDocument document;
    document.entries = state.entries;
    document.undo_stack = state.undo_stack;
    document.redo_stack = state.redo_stack;
    document.long_clip = state.long_clip;
    document.crop_mask = state.crop_mask;
    document.id_clock = state.id_clock;
    document.group_clock = state.group_clock;

    BRIVANTA_TRY_VOID(check_document_state(document));
    if (document.undo_stack.size() + document.redo_stack.size() > kMaxRebuiltSteps) {
        return model_budget_error("文档撤销与重做命令超过128条");
    }
    // One budget serves both stacks and starts from the content's own total, so content and
    // history share one payload limit, and an object ID inserted in the undo stack cannot be
    // inserted again in the redo stack.
    HistoryBudget budget;
    budget.payload_total = document_state_total(document);
    for (const auto* stack : {&document.undo_stack, &document.redo_stack}) {
        for (const HistoryCommand& command : *stack) {
            BRIVANTA_TRY_VOID(
                check_history_command(document.id_clock, document.group_clock, command, budget, 0));
        }
    }
    // Runs after the budget loop, which has already bounded the batch depth this recursion
    // follows.
    for (const auto* stack : {&document.undo_stack, &document.redo_stack}) {
        if (std::ranges::any_of(*stack, command_has_no_effect)) return model_refusal("文档历史包含没有变化的命令");
    }
    BRIVANTA_TRY_VOID(check_round_trip(document, document.undo_stack, Direction::backward,
                                       "文档撤销历史不能回到当前内容"));
    BRIVANTA_TRY_VOID(check_round_trip(document, document.redo_stack, Direction::forward,
                                       "文档重做历史不能回到当前内容"));
    return document;
}

}  // namespace brivanta::annotation
