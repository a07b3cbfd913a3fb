/*
 * Converts a plain text history between live commands and their stored form, under limits on
 * steps, commands, objects, text and group paths. Writing checks that the live state rebuilds,
 * then stores ids and groups beside the document's objects and turns both stacks into stored
 * commands. Reading checks the version and array sizes, pairs each object with its id by position
 * and converts the stacks back. One TextHistoryCounters runs through a whole conversion in either
 * direction, so the limits hold for the sum and not for each stack. The trimming functions at the
 * end shorten a stored history in place and keep its version in step.
 */
#include "pin/text_pin/text_pin_history.hpp"

#include <algorithm>
#include <limits>
#include <ranges>

#include "annotation/history.hpp"
#include "annotation/history_rebuild.hpp"
#include "annotation/model_error.hpp"
#include "pin/document_snapshot.hpp"
#include "pin/object_restore.hpp"
#include "pin/plain_text_document.hpp"
#include "pin/text_pin/text_pin_document.hpp"

namespace brivanta::pin {
namespace {

constexpr std::size_t kMaxDepth = 8;
constexpr std::uint64_t kMaxNodes = 8192;
// Counts every object met while reading, current or inside a command; a replace counts as two.
constexpr std::uint64_t kMaxReferences = 4096;
constexpr std::uint64_t kMaxText = 262'144;
// Limits the sum of the lengths of all group paths, not the number of paths.
constexpr std::uint64_t kMaxNestedReferences = 32'768;
// Applies to each list in a single command: the objects of a clear, or either side of a grouping
// or order change.
constexpr std::size_t kMaxPayload = 64;
// Undo and redo steps together; members of a batch do not count as steps but as nodes.
constexpr std::size_t kMaxSteps = 128;
constexpr std::size_t kMaxCurrentObjects = 64;

core::Error refusal(const char* text) { return annotation::model_refusal(text); }
core::Error budget(const char* text) { return annotation::model_budget_error(text); }

// Charges one command, batch or member. The old count is compared, so the 8192nd passes and the
// 8193rd fails; depth 8 passes and 9 fails with the same error. The counter has already moved when
// the call fails, so the counters are of no use after an error.
core::Result<void> count_node(TextHistoryCounters& counters, std::size_t depth) {
    // Without this test the increment below would wrap to 0 and the limit would start afresh.
    if (counters.nodes == std::numeric_limits<std::uint64_t>::max()) return std::unexpected(budget(kTextHistoryNodesOverflow));
    const std::uint64_t before = counters.nodes++;
    if (depth > kMaxDepth || before >= kMaxNodes) return std::unexpected(budget(kTextHistoryNodesOverBudget));
    return {};
}

// Checks the object before charging it, so an invalid object is reported as such even when the
// budget is used up as well.
core::Result<void> count_text_history_object(TextHistoryCounters& counters, const WireTextObject& object) {
    BRIVANTA_TRY_VOID(check_wire_text_object(object));
    if (counters.references == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected(budget(kTextHistoryReferencesOverflow));
    const std::uint64_t before = counters.references++;
    // Written as a subtraction because the sum itself could wrap and then look small.
    if (counters.text > std::numeric_limits<std::uint64_t>::max() - object.text.size())
        return std::unexpected(budget(kTextHistoryTextOverflow));
    counters.text += object.text.size();
    // Text of exactly 262,144 bytes in total passes and one byte more fails. The object limit uses
    // the count before this object, so 4096 objects pass.
    if (before >= kMaxReferences || counters.text > kMaxText) return std::unexpected(budget(kTextHistoryReferencesOverBudget));
    return {};
}

// Checks that group and path are valid together, then adds the path's length: paths of 3 and 5
// groups use 8 of the 32,768. An empty path costs nothing.
core::Result<void> check_text_history_nested_refs(TextHistoryCounters& counters, std::optional<std::uint64_t> group,
                                                  const std::vector<std::uint64_t>& path) {
    BRIVANTA_TRY_VOID(check_wire_group_path(group, path));
    if (counters.nested_references > std::numeric_limits<std::uint64_t>::max() - path.size())
        return std::unexpected(budget(kTextHistoryNestedOverflow));
    counters.nested_references += path.size();
    if (counters.nested_references > kMaxNestedReferences) return std::unexpected(budget(kTextHistoryNestedOverBudget));
    return {};
}

// Charges the object, its text and its path before building anything, so a history over its limits
// is stopped before the fonts of that object are resolved.
core::Result<annotation::DocumentEntry> entry_from_text_history_object(TextHistoryCounters& counters,
                                                                       const WireTextHistoryObject& stored,
                                                                       const FontNameResolver& resolve_font) {
    BRIVANTA_TRY_VOID(count_text_history_object(counters, stored.annotation));
    BRIVANTA_TRY_VOID(check_text_history_nested_refs(counters, stored.group, stored.nested_groups));
    BRIVANTA_TRY(auto object, annotation_from_text_object(stored.annotation, resolve_font));
    annotation::DocumentEntry entry;
    entry.group = stored.group;
    entry.object = std::move(object);
    entry.nested_groups = stored.nested_groups;
    entry.id = stored.id;
    return entry;
}

// The id, group and path are copied as they stand; a refusal can only come from converting the
// object itself.
core::Result<WireTextHistoryObject> text_history_object(const annotation::DocumentEntry& entry) {
    BRIVANTA_TRY(auto object, text_object_from_annotation(entry.object));
    return WireTextHistoryObject{entry.id, entry.group, entry.nested_groups, std::move(object)};
}

// One side over the limit is enough: 65 entries before and none after is refused.
template <class List>
bool over_payload(const List& before, const List& after) {
    return before.size() > kMaxPayload || after.size() > kMaxPayload;
}

bool path_nested(const WireTextHistoryObject& object) { return !object.nested_groups.empty(); }

// Tells whether a stored command needs history version 2. A nested grouping command counts even
// with empty paths, a batch counts through any member at any depth. Replace, group and order
// commands fall to the catch-all, as they carry no path.
bool text_command_nested(const WireTextCommand& command) {
    return std::visit(annotation::Overloaded{
                          [](const WireNestedGroupsCommand&) { return true; },
                          [](const WireTextInsertCommand& c) { return path_nested(c.object); },
                          [](const WireTextRemoveCommand& c) { return path_nested(c.object); },
                          [](const WireTextClearCommand& c) { return std::ranges::any_of(c.objects, path_nested); },
                          [](const WireTextBatchCommand& c) { return std::ranges::any_of(c.commands, text_command_nested); },
                          [](const auto&) { return false; },
                      },
                      command.kind);
}

}  // namespace

// Recurses into batches and keeps the order of members. Writing charges only the node counter; the
// limits on objects, text, paths and list sizes are applied by history_command_from_text_command
// when the result is read.
core::Result<WireTextCommand> text_command_from_history_command(const annotation::HistoryCommand& command,
                                                                TextHistoryCounters& counters, std::size_t depth) {
    using Result = core::Result<WireTextCommand>;
    // Charged before the visit, so a batch nested too deep stops here and the recursion cannot go
    // further than one level past the limit.
    BRIVANTA_TRY_VOID(count_node(counters, depth));
    return std::visit(
        annotation::Overloaded{
            [](const annotation::LongClipCommand&) -> Result { return std::unexpected(refusal("纯文字历史不能包含长图剪辑")); },
            [](const annotation::CropMaskCommand&) -> Result { return std::unexpected(refusal("纯文字历史不能包含裁剪遮罩")); },
            [](const annotation::InsertCommand& c) -> Result {
                BRIVANTA_TRY(auto object, text_history_object(c.entry));
                return WireTextCommand{WireTextInsertCommand{c.index, std::move(object)}};
            },
            [](const annotation::RemoveCommand& c) -> Result {
                BRIVANTA_TRY(auto object, text_history_object(c.entry));
                return WireTextCommand{WireTextRemoveCommand{c.index, std::move(object)}};
            },
            [](const annotation::ReplaceCommand& c) -> Result {
                // A replace stores two bare objects and an index; it has no id or groups, because
                // it changes neither.
                BRIVANTA_TRY(auto before, text_object_from_annotation(c.before));
                BRIVANTA_TRY(auto after, text_object_from_annotation(c.after));
                return WireTextCommand{WireTextReplaceCommand{c.index, std::move(before), std::move(after)}};
            },
            [](const annotation::ClearCommand& c) -> Result {
                WireTextClearCommand clear;
                clear.objects.reserve(c.entries.size());
                // The entries keep their order, since undoing a clear has only this list to
                // restore the content from.
                for (const auto& entry : c.entries) {
                    BRIVANTA_TRY(auto object, text_history_object(entry));
                    clear.objects.push_back(std::move(object));
                }
                return WireTextCommand{std::move(clear)};
            },
            [&](const annotation::BatchCommand& c) -> Result {
                WireTextBatchCommand batch;
                batch.commands.reserve(c.commands.size());
                for (const auto& member : c.commands) {
                    // The members share the counters with the rest of the history and lie one
                    // level deeper than the batch.
                    BRIVANTA_TRY(auto stored, text_command_from_history_command(member, counters, depth + 1));
                    batch.commands.push_back(std::move(stored));
                }
                return WireTextCommand{std::move(batch)};
            },
            [](const annotation::GroupsCommand& c) -> Result {
                WireGroupsCommand groups;
                for (const auto& a : c.before) groups.before.emplace_back(a.id, a.group);
                for (const auto& a : c.after) groups.after.emplace_back(a.id, a.group);
                return WireTextCommand{std::move(groups)};
            },
            [](const annotation::NestedGroupsCommand& c) -> Result {
                WireNestedGroupsCommand nested;
                // Group and path are stored together as one membership for each id, unlike the
                // plain grouping command above, which has the group alone.
                for (const auto& a : c.before)
                    nested.before.emplace_back(a.id, WireGroupMembership{a.membership.group, a.membership.nested_groups});
                for (const auto& a : c.after)
                    nested.after.emplace_back(a.id, WireGroupMembership{a.membership.group, a.membership.nested_groups});
                return WireTextCommand{std::move(nested)};
            },
            [](const annotation::OrderCommand& c) -> Result { return WireTextCommand{WireOrderCommand{c.before, c.after}}; },
        },
        command.kind);
}

// The inverse of text_command_from_history_command, but stricter, as its input is stored data. It
// charges objects, text and paths too, and refuses commands that would do nothing: an empty clear
// or batch, or equal sides. Malformed content gives a refusal and size limits give a budget error;
// callers that trim steps depend on that difference.
core::Result<annotation::HistoryCommand> history_command_from_text_command(const WireTextCommand& command,
                                                                           TextHistoryCounters& counters,
                                                                           const FontNameResolver& resolve_font,
                                                                           std::size_t depth) {
    using Result = core::Result<annotation::HistoryCommand>;
    // The same charge as when writing, so a history that passed the node and depth limits there
    // passes them here.
    BRIVANTA_TRY_VOID(count_node(counters, depth));
    return std::visit(
        annotation::Overloaded{
            [&](const WireTextInsertCommand& c) -> Result {
                BRIVANTA_TRY(auto entry, entry_from_text_history_object(counters, c.object, resolve_font));
                return annotation::HistoryCommand{annotation::InsertCommand{std::move(entry), c.index}};
            },
            [&](const WireTextRemoveCommand& c) -> Result {
                BRIVANTA_TRY(auto entry, entry_from_text_history_object(counters, c.object, resolve_font));
                return annotation::HistoryCommand{annotation::RemoveCommand{std::move(entry), c.index}};
            },
            [&](const WireTextReplaceCommand& c) -> Result {
                // Both sides are charged before either is built. A replace with texts of 100 and
                // 150 bytes adds 2 objects and 250 bytes.
                BRIVANTA_TRY_VOID(count_text_history_object(counters, c.before));
                BRIVANTA_TRY_VOID(count_text_history_object(counters, c.after));
                BRIVANTA_TRY(auto before, annotation_from_text_object(c.before, resolve_font));
                BRIVANTA_TRY(auto after, annotation_from_text_object(c.after, resolve_font));
                if (annotation::annotation_equals(before, after)) return std::unexpected(refusal("纯文字原始历史包含等值替换"));
                return annotation::HistoryCommand{annotation::ReplaceCommand{std::move(before), std::move(after), c.index}};
            },
            [&](const WireTextClearCommand& c) -> Result {
                if (c.objects.empty()) return std::unexpected(refusal("纯文字原始历史包含空清空命令"));
                // Stands before the reserve and the loop, so the list's size is limited before
                // memory is taken for it.
                if (c.objects.size() > kMaxPayload) return std::unexpected(budget(kTextHistoryPayloadOverBudget));
                annotation::ClearCommand clear;
                clear.entries.reserve(c.objects.size());
                for (const auto& stored : c.objects) {
                    BRIVANTA_TRY(auto entry, entry_from_text_history_object(counters, stored, resolve_font));
                    clear.entries.push_back(std::move(entry));
                }
                return annotation::HistoryCommand{std::move(clear)};
            },
            [&](const WireTextBatchCommand& c) -> Result {
                // An empty batch would be a step that undo walks through with no effect; pruning
                // removes such batches before a history is stored.
                if (c.commands.empty()) return std::unexpected(refusal("纯文字原始历史包含空批次"));
                annotation::BatchCommand batch;
                batch.commands.reserve(c.commands.size());
                // The batch has no size limit of its own; the shared node counter stops it, as
                // each member charges one.
                for (const auto& member : c.commands) {
                    BRIVANTA_TRY(auto live, history_command_from_text_command(member, counters, resolve_font, depth + 1));
                    batch.commands.push_back(std::move(live));
                }
                return annotation::HistoryCommand{std::move(batch)};
            },
            [&](const WireGroupsCommand& c) -> Result {
                // The size test comes before the comparison, so an oversized list is reported as a
                // budget error even when both sides are equal.
                if (over_payload(c.before, c.after)) return std::unexpected(budget(kTextHistoryPayloadOverBudget));
                if (c.before == c.after) return std::unexpected(refusal("纯文字原始历史包含等值分组"));
                annotation::GroupsCommand groups;
                for (const auto& [id, group] : c.before) groups.before.push_back({id, group});
                for (const auto& [id, group] : c.after) groups.after.push_back({id, group});
                return annotation::HistoryCommand{std::move(groups)};
            },
            [&](const WireNestedGroupsCommand& c) -> Result {
                if (over_payload(c.before, c.after)) return std::unexpected(budget(kTextHistoryPayloadOverBudget));
                if (c.before == c.after) return std::unexpected(refusal("纯文字原始历史包含等值嵌套分组"));
                annotation::NestedGroupsCommand nested;
                // Pairs each stored side with its live list by pointer, so one loop fills both.
                // The paths of both sides are charged, so a path that stays the same counts twice.
                for (const auto& [side, live] : {std::pair{&c.before, &nested.before}, std::pair{&c.after, &nested.after}}) {
                    for (const auto& [id, membership] : *side) {
                        BRIVANTA_TRY_VOID(check_text_history_nested_refs(counters, membership.group, membership.nested_groups));
                        live->push_back({id, {membership.group, membership.nested_groups}});
                    }
                }
                return annotation::HistoryCommand{std::move(nested)};
            },
            [&](const WireOrderCommand& c) -> Result {
                if (over_payload(c.before, c.after)) return std::unexpected(budget(kTextHistoryPayloadOverBudget));
                if (c.before == c.after) return std::unexpected(refusal("纯文字原始历史包含等值层序"));
                return annotation::HistoryCommand{annotation::OrderCommand{c.before, c.after}};
            },
        },
        command.kind);
}

// The version is derived from the content: 2 when any current object or any command involves
// nested groups, else 1. Current objects without paths and one batch in the redo stack with a
// nested grouping member give 2.
std::uint32_t text_history_version(const std::vector<std::vector<std::uint64_t>>& current_paths,
                                   const std::vector<WireTextCommand>& undo, const std::vector<WireTextCommand>& redo) {
    const bool nested = std::ranges::any_of(current_paths, [](const auto& path) { return !path.empty(); }) ||
                        std::ranges::any_of(undo, text_command_nested) || std::ranges::any_of(redo, text_command_nested);
    return nested ? 2 : 1;
}

// Refuses what the plain form cannot hold, proves that the state rebuilds, and only then writes.
// The current objects are not part of the result; the caller stores them in the document, in the
// same order as the ids here.
core::Result<WireTextHistory> text_history_from_document(const annotation::DocumentHistoryState& state) {
    if (state.long_clip || annotation::commands_contain_long_clip(state.undo_stack) ||
        annotation::commands_contain_long_clip(state.redo_stack))
        return std::unexpected(refusal("当前持久化格式尚不支持长图剪辑历史"));
    // The rebuilt document is not used; a state whose steps cannot be replayed has to fail here
    // and not when the pin is opened.
    BRIVANTA_TRY_VOID(annotation::rebuild_document_from_history(state));
    if (state.crop_mask) return std::unexpected(refusal("纯文字历史不能包含裁剪遮罩"));
    if (state.entries.size() > kMaxCurrentObjects) return std::unexpected(refusal("纯文字当前对象超过64项"));
    WireTextHistory history;
    for (const auto& entry : state.entries) {
        // The converted object is dropped: this only makes sure that every current object has a
        // stored form.
        BRIVANTA_TRY_VOID(text_object_from_annotation(entry.object));
        history.ids.push_back(entry.id);
        history.groups.push_back(entry.group);
    }
    // The paths are all or nothing. With no path in any entry the list stays empty; with paths {},
    // {4} and {} it gets three elements, so that an index still finds the right entry.
    if (std::ranges::any_of(state.entries, [](const auto& e) { return !e.nested_groups.empty(); })) {
        for (const auto& entry : state.entries) history.nested_groups.push_back(entry.nested_groups);
    }
    // One set of counters for both stacks, so 5000 undo nodes leave 3192 for redo.
    TextHistoryCounters counters;
    for (const auto& [live, stored] : {std::pair{&state.undo_stack, &history.undo}, std::pair{&state.redo_stack, &history.redo}}) {
        stored->reserve(live->size());
        for (const auto& command : *live) {
            BRIVANTA_TRY(auto converted, text_command_from_history_command(command, counters, 0));
            stored->push_back(std::move(converted));
        }
    }
    // The clocks are stored so that ids and groups handed out after a restore go on from where the
    // live document stood.
    history.next_id = state.id_clock;
    history.next_group = state.group_clock;
    // Has to come after both stacks are filled, since a step alone can raise the version to 2.
    history.version = text_history_version(history.nested_groups, history.undo, history.redo);
    return history;
}

// Builds the state from stored data without replaying it: the current objects first, then the undo
// and redo stacks, all charged to the same counters. Replaying is left to the caller.
core::Result<annotation::DocumentHistoryState> document_from_text_history(const WireTextDocument& document,
                                                                         const FontNameResolver& resolve_font) {
    BRIVANTA_TRY_VOID(check_plain_text_document(document));
    TextHistoryCounters counters;
    annotation::DocumentHistoryState state;
    if (!document.history) {
        for (const auto& object : document.objects) {
            // The id is the number of entries so far plus one, so the first object gets 1 and the
            // third gets 3; group and path are empty.
            BRIVANTA_TRY(auto entry, entry_from_text_history_object(counters, {state.entries.size() + 1, {}, {}, object},
                                                                    resolve_font));
            state.entries.push_back(std::move(entry));
        }
        // Equals the highest id just given out, so with three objects the clock stands at 3. An
        // empty document leaves it at 0.
        state.id_clock = state.entries.size();
        return state;
    }
    const WireTextHistory& history = *document.history;
    // The version has to match the content exactly, in both directions: 2 without nested groups is
    // refused just like 1 with them.
    if (history.version != text_history_version(history.nested_groups, history.undo, history.redo))
        return std::unexpected(refusal("纯文字历史版本与嵌套载荷不匹配"));
    // These sizes have to agree before the loop below, which indexes all the arrays with the
    // position of the object. The path list alone may be empty, which means that no object has a
    // path.
    if (history.ids.size() != document.objects.size() || history.groups.size() != history.ids.size() ||
        (!history.nested_groups.empty() && history.nested_groups.size() != history.ids.size()))
        return std::unexpected(refusal("纯文字历史版本或当前身份数组无效"));
    // With 100 undo steps, 28 redo steps pass and 29 do not.
    if (history.undo.size() + history.redo.size() > kMaxSteps) return std::unexpected(budget(kTextHistoryStepsOverBudget));
    for (std::size_t i = 0; i < document.objects.size(); ++i) {
        const WireTextHistoryObject stored{history.ids[i], history.groups[i],
                                           history.nested_groups.empty() ? std::vector<std::uint64_t>{} : history.nested_groups[i],
                                           document.objects[i]};
        // The current objects use up the same allowance as the commands: 64 of them leave 4032
        // objects for both stacks.
        BRIVANTA_TRY(auto entry, entry_from_text_history_object(counters, stored, resolve_font));
        state.entries.push_back(std::move(entry));
    }
    for (const auto& [stored, live] : {std::pair{&history.undo, &state.undo_stack}, std::pair{&history.redo, &state.redo_stack}}) {
        live->reserve(stored->size());
        for (const auto& command : *stored) {
            // Stack members start at depth 0, as they do when written.
            BRIVANTA_TRY(auto converted, history_command_from_text_command(command, counters, resolve_font, 0));
            live->push_back(std::move(converted));
        }
    }
    state.id_clock = history.next_id;
    state.group_clock = history.next_group;
    return state;
}

// Takes the step from the longer stack, and from undo when both are equally long: 3 undo and 5
// redo steps lose a redo step, 3 and 3 an undo step. Returns false, changing nothing, when no step
// is left.
bool drop_oldest_text_history_step(WireTextHistory& history) {
    if (history.undo.empty() && history.redo.empty()) return false;
    auto& side = history.undo.empty() || history.undo.size() < history.redo.size() ? history.redo : history.undo;
    // The front of a stack is its end farthest from the current content, so the steps that remain
    // still join up with it.
    side.erase(side.begin());
    // The removed step may have been the only one with nested groups. Leaving version 2 would then
    // make document_from_text_history refuse the document.
    history.version = text_history_version(history.nested_groups, history.undo, history.redo);
    return true;
}

// Removes one step from either form, and false means that there is none to remove; the loops that
// shrink a document rely on this to end. In a mixed document the step comes from the vector
// document.
bool trim_text_pin_document_step(WireTextDocument& document) {
    if (document.version == 2) return document.mixed_document && trim_wire_history_step(*document.mixed_document);
    if (!document.history || !drop_oldest_text_history_step(*document.history)) return false;
    // Set again after each removal, because the document was checked with a version derived from
    // its earlier content.
    document.version = expected_plain_text_version(document);
    return true;
}

}  // namespace brivanta::pin
