/*
 * Applies, records, undoes and redoes the commands that change an annotation document. Each
 * command holds enough of the state before and after to run in both directions, and one function
 * does the change for both. New commands go onto the undo stack and empty the redo stack; undo and
 * redo move a command between the two. Replacements that carry the same merge key as the last ones
 * are folded into the newest step, so a continuous adjustment is undone at once. The rest compares
 * commands and searches them for long clip changes.
 */
#include "annotation/history.hpp"

#include <algorithm>
#include <unordered_map>

namespace brivanta::annotation {

namespace {

// Joins lambdas into one visitor. The visits that use it have no catch-all lambda, so a command
// kind without a handler stops the build.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

// An empty key matches nothing, not even another empty one, so replacements without a key each
// become a step of their own.
bool merge_keys_match(const HistoryMergeKey& a, const HistoryMergeKey& b) {
    return !std::holds_alternative<std::monostate>(a) && a == b;
}

// Undo uses the same sort with the earlier order. With the order [C, A], entries [A, B, C] get the
// ranks 1, 2 and 0 and end up as [C, A, B].
void apply_order(std::vector<DocumentEntry>& entries, const std::vector<ObjectId>& order) {
    std::unordered_map<ObjectId, std::size_t> position;
    position.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) position.emplace(order[i], i);
    // Ids missing from the list sort after all listed ones, keeping their relative order.
    const auto rank = [&](const DocumentEntry& entry) {
        const auto it = position.find(entry.id);
        return it == position.end() ? order.size() : it->second;
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const DocumentEntry& a, const DocumentEntry& b) { return rank(a) < rank(b); });
}

DocumentEntry* first_entry(std::vector<DocumentEntry>& entries, ObjectId id) {
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const DocumentEntry& e) { return e.id == id; });
    return it == entries.end() ? nullptr : &*it;
}

}  // namespace

// Changes the document's content and stamp but not its stacks, revision or merge key, which the
// callers look after. Indices are used unchecked and must fit the entries as they are at this
// moment, so commands have to be replayed in exactly the order they were recorded, or its reverse.
void document_apply_command(AnnotationDocument& document, const HistoryCommand& command, Direction direction) {
    const bool forward = direction == Direction::forward;
    auto& entries = document.entries;
    std::visit(Overloaded{
                   [&](const LongClipCommand& c) { document.long_clip = forward ? c.after : c.before; },
                   [&](const CropMaskCommand& c) { document.crop_mask = forward ? c.after : c.before; },
                   [&](const InsertCommand& c) {
                       const auto at = entries.begin() + static_cast<std::ptrdiff_t>(c.index);
                       if (forward) {
                           entries.insert(at, c.entry);
                       } else {
                           entries.erase(at);
                       }
                   },
                   [&](const RemoveCommand& c) {
                       // The mirror of an insert: undoing puts back the command's own copy of the
                       // entry, at the index it was taken from.
                       const auto at = entries.begin() + static_cast<std::ptrdiff_t>(c.index);
                       if (forward) {
                           entries.erase(at);
                       } else {
                           entries.insert(at, c.entry);
                       }
                   },
                   [&](const ReplaceCommand& c) { entries[c.index].object = forward ? c.after : c.before; },
                   [&](const ClearCommand& c) {
                       if (forward) {
                           entries.clear();
                       } else {
                           entries = c.entries;
                       }
                   },
                   [&](const BatchCommand& c) {
                       if (forward) {
                           for (const auto& inner : c.commands) document_apply_command(document, inner, direction);
                       } else {
                           // Backwards, because each index refers to the entries left by the
                           // commands before it. If [A, B] lost index 0 twice, putting back B and
                           // then A restores [A, B]; the forward order would give [B, A].
                           for (auto it = c.commands.rbegin(); it != c.commands.rend(); ++it) {
                               document_apply_command(document, *it, direction);
                           }
                       }
                   },
                   [&](const GroupsCommand& c) {
                       // Writes the group alone and leaves nested groups as they are; the nested
                       // form below sets both. Ids no longer in the document are skipped.
                       for (const auto& assignment : forward ? c.after : c.before) {
                           if (DocumentEntry* entry = first_entry(entries, assignment.id)) entry->group = assignment.group;
                       }
                   },
                   [&](const NestedGroupsCommand& c) {
                       for (const auto& assignment : forward ? c.after : c.before) {
                           if (DocumentEntry* entry = first_entry(entries, assignment.id)) {
                               entry->group = assignment.membership.group;
                               entry->nested_groups = assignment.membership.nested_groups;
                           }
                       }
                   },
                   [&](const OrderCommand& c) { apply_order(entries, forward ? c.after : c.before); },
               },
               command.kind);
    // Rises on undo too and does not return to an earlier value, so an equal stamp means untouched
    // content. Commands inside a batch count as well: a batch of three raises it by four, so
    // compare it, but do not count steps with it.
    ++document.change_stamp;
}

void document_execute_command(AnnotationDocument& document, HistoryCommand command) {
    ++document.revision;
    // Ends any running merge. A caller that wants later replacements to join this step has to set
    // its key after this call.
    document.merge_key = std::monostate{};
    // Applied while the command is still whole; it is moved onto the stack only afterwards.
    document_apply_command(document, command, Direction::forward);
    document.undo_stack.push_back(std::move(command));
    // The undone steps were recorded against content that this command has now changed, so their
    // indices may no longer fit.
    document.redo_stack.clear();
    // One step is added per call, so dropping the single oldest one is enough to hold the limit.
    if (document.undo_stack.size() > kMaxUndoSteps) document.undo_stack.erase(document.undo_stack.begin());
}

bool document_undo(AnnotationDocument& document) {
    // Cleared even when there is nothing to undo, so the next replacement starts a new step
    // whatever its key.
    document.merge_key = std::monostate{};
    if (document.undo_stack.empty()) return false;
    HistoryCommand command = std::move(document.undo_stack.back());
    document.undo_stack.pop_back();
    document_apply_command(document, command, Direction::backward);
    document.redo_stack.push_back(std::move(command));
    return true;
}

void document_redo(AnnotationDocument& document) {
    document.merge_key = std::monostate{};
    if (document.redo_stack.empty()) return;
    HistoryCommand command = std::move(document.redo_stack.back());
    document.redo_stack.pop_back();
    document_apply_command(document, command, Direction::forward);
    // Pushed directly, because `document_execute_command` would throw away the remaining redo
    // steps and raise the revision.
    document.undo_stack.push_back(std::move(command));
}

// Turns the replacements into commands first, then either records them as a new batch or folds
// them into the newest one. Folding keeps the oldest `before` and the newest `after` for each
// index: "a" to "ab" followed by "ab" to "abc" becomes "a" to "abc", and one undo returns to "a".
void document_replace_objects(AnnotationDocument& document, const std::vector<ObjectReplacement>& replacements,
                              const HistoryMergeKey& key) {
    std::vector<HistoryCommand> commands;
    for (const auto& [id, object] : replacements) {
        const auto it = std::find_if(document.entries.begin(), document.entries.end(),
                                     [&](const DocumentEntry& e) { return e.id == id; });
        // Unknown ids and objects that would stay equal produce no command.
        if (it == document.entries.end() || annotation_equals(it->object, object)) continue;
        const auto index = static_cast<std::uint64_t>(it - document.entries.begin());
        commands.push_back({ReplaceCommand{it->object, object, index}});
    }
    // A call without effect leaves the redo stack and the merge key alone, so an adjustment under
    // way can go on.
    if (commands.empty()) return;

    // Points into the undo stack, so the folding below must not push or pop there while it is
    // still in use.
    auto* newest = document.undo_stack.empty() ? nullptr : std::get_if<BatchCommand>(&document.undo_stack.back().kind);
    if (!merge_keys_match(key, document.merge_key) || newest == nullptr) {
        document_execute_command(document, {BatchCommand{std::move(commands)}});
        // Has to follow the call above, which clears the key.
        document.merge_key = key;
        return;
    }
    // The same continuous adjustment: extend the newest step instead of recording a new one.
    ++document.revision;
    // A copy, since the loop below moves parts out of `commands`.
    const HistoryCommand batch{BatchCommand{commands}};
    document_apply_command(document, batch, Direction::forward);
    for (auto& command : commands) {
        auto& replace = std::get<ReplaceCommand>(command.kind);
        // An index is enough to identify the object: replacements do not shift entries, and a
        // command that could goes through `document_execute_command`, which ends the merge.
        auto partner = std::find_if(newest->commands.begin(), newest->commands.end(), [&](const HistoryCommand& c) {
            const auto* r = std::get_if<ReplaceCommand>(&c.kind);
            return r != nullptr && r->index == replace.index;
        });
        if (partner != newest->commands.end()) {
            std::get<ReplaceCommand>(partner->kind).after = std::move(replace.after);
        } else {
            // An object touched for the first time in this adjustment joins the step with its own
            // `before`.
            newest->commands.push_back(std::move(command));
        }
    }
    document.redo_stack.clear();
    // Checks whether the step still has a net effect. A radius taken from 4 to 8 and back to 4
    // leaves `before` and `after` equal, and an undo step for it would do nothing visible.
    const bool back_where_it_began = std::all_of(newest->commands.begin(), newest->commands.end(), [](const HistoryCommand& c) {
        const auto* r = std::get_if<ReplaceCommand>(&c.kind);
        return r != nullptr && annotation_equals(r->before, r->after);
    });
    if (back_where_it_began) {
        document.undo_stack.pop_back();
        // With the step gone, a kept key would let the next replacement extend the older batch now
        // on top of the stack.
        document.merge_key = std::monostate{};
    }
}

bool document_entry_equals(const DocumentEntry& a, const DocumentEntry& b) {
    return a.id == b.id && a.group == b.group && a.nested_groups == b.nested_groups &&
           annotation_equals(a.object, b.object);
}

bool history_command_equals(const HistoryCommand& a, const HistoryCommand& b) {
    // Guards the `std::get` calls below, which would throw if the two held different kinds.
    if (a.kind.index() != b.kind.index()) return false;
    return std::visit(
        Overloaded{
            [&](const LongClipCommand& x) {
                const auto& y = std::get<LongClipCommand>(b.kind);
                return x.before == y.before && x.after == y.after;
            },
            [&](const CropMaskCommand& x) {
                const auto& y = std::get<CropMaskCommand>(b.kind);
                return optional_lasso_mask_equals(x.before, y.before) && optional_lasso_mask_equals(x.after, y.after);
            },
            [&](const InsertCommand& x) {
                const auto& y = std::get<InsertCommand>(b.kind);
                return x.index == y.index && document_entry_equals(x.entry, y.entry);
            },
            [&](const RemoveCommand& x) {
                const auto& y = std::get<RemoveCommand>(b.kind);
                return x.index == y.index && document_entry_equals(x.entry, y.entry);
            },
            [&](const ReplaceCommand& x) {
                const auto& y = std::get<ReplaceCommand>(b.kind);
                return x.index == y.index && annotation_equals(x.before, y.before) && annotation_equals(x.after, y.after);
            },
            [&](const ClearCommand& x) {
                const auto& y = std::get<ClearCommand>(b.kind);
                // Given both ends of each list, `std::equal` also reports lists of different
                // length as unequal.
                return std::equal(x.entries.begin(), x.entries.end(), y.entries.begin(), y.entries.end(),
                                  document_entry_equals);
            },
            [&](const BatchCommand& x) {
                const auto& y = std::get<BatchCommand>(b.kind);
                // Recurses through nested batches; the same commands in another order are not
                // equal.
                return std::equal(x.commands.begin(), x.commands.end(), y.commands.begin(), y.commands.end(),
                                  history_command_equals);
            },
            [&](const GroupsCommand& x) {
                const auto& y = std::get<GroupsCommand>(b.kind);
                return x.before == y.before && x.after == y.after;
            },
            [&](const NestedGroupsCommand& x) {
                const auto& y = std::get<NestedGroupsCommand>(b.kind);
                return x.before == y.before && x.after == y.after;
            },
            [&](const OrderCommand& x) {
                const auto& y = std::get<OrderCommand>(b.kind);
                return x.before == y.before && x.after == y.after;
            },
        },
        a.kind);
}

namespace {

// Calls `commands_contain_long_clip` for a batch, which calls back here, so a long clip change is
// found at any depth. Unlike the visits above, a new command kind compiles without a handler and
// counts as false.
bool is_long_clip(const HistoryCommand& command) {
    return std::visit(
        [](const auto& kind) -> bool {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, LongClipCommand>) {
                return true;
            } else if constexpr (std::is_same_v<Kind, BatchCommand>) {
                return commands_contain_long_clip(kind.commands);
            } else {
                return false;
            }
        },
        command.kind);
}

}  // namespace


// An empty list gives false.
bool commands_contain_long_clip(std::span<const HistoryCommand> commands) {
    return std::ranges::any_of(commands, is_long_clip);
}

}  // namespace brivanta::annotation
