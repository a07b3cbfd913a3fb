/*
 * Proves that history commands are well formed and fit the content they are applied to.
 * check_history_command and command_cost call each other to walk nested batches, checking IDs,
 * groups and list shapes while adding nodes, payload and inserted IDs to the caller's
 * HistoryBudget. apply_command_checked then compares the command's source side with the document,
 * applies it and checks the resulting state. The budget check must run first, because the apply
 * path relies on the depth limit set there.
 */
#include "annotation/history_restore.hpp"

#include <algorithm>
#include <unordered_set>

#include "annotation/object_groups.hpp"
#include "core/checked_math.hpp"

namespace brivanta::annotation {

namespace {

using core::Error;
using core::ErrorKind;
using core::Result;

Error plain(std::string message) { return Error::untranslated(ErrorKind::bad_input, std::move(message)); }
Error budget_exceeded(const char* message) { return Error::untranslated(ErrorKind::budget, message); }

// An insert may go right behind the last object, so its limit is one above that of a replace,
// which needs an existing object: in a list of 1024 the last index is 1023.
constexpr std::size_t kMaxReplaceIndex = 1023;
constexpr std::size_t kMaxInsertIndex = 1024;
constexpr std::size_t kMaxPayloadList = 1024;

// Valid IDs run from 1 up to and including the clock: with a clock of 5, ID 5 passes while 0 and 6
// are refused. Group IDs follow the same rule, and having no group is valid.
bool id_out_of_range(ObjectId id, std::uint64_t id_clock) { return id == 0 || id > id_clock; }
bool group_out_of_range(const std::optional<GroupId>& group, std::uint64_t group_clock) {
    return group && (*group == 0 || *group > group_clock);
}

// A sum that overflows sticks at the maximum and so still fails a later limit check; a wrapped sum
// could come out small and pass.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    const auto sum = core::checked_add(a, b);
    return sum ? *sum : UINT64_MAX;
}

std::uint64_t inner_links(const std::vector<DocumentEntry>& entries) {
    std::uint64_t total = 0;
    for (const auto& entry : entries) total = saturating_add(total, entry.nested_groups.size());
    return total;
}

Result<void> check_entry_identity(const DocumentEntry& entry, std::uint64_t id_clock, std::uint64_t group_clock) {
    if (id_out_of_range(entry.id, id_clock)) return plain("文档历史对象ID超出分配时钟");
    if (group_out_of_range(entry.group, group_clock)) return plain("文档历史组ID超出分配时钟");
    if (auto failure = check_group_path(entry_membership(entry), group_clock)) return plain(*failure);
    return core::ok();
}

// The payload lists of groups, nested groups and order commands share their size rules.
struct PayloadTexts {
    const char* too_long;
    const char* invalid;
    const char* not_paired;
};
constexpr PayloadTexts kGroupsTexts{"文档历史分组载荷数量超出上限", "文档历史分组载荷数量无效", "文档历史分组对象ID不连续或重复"};
constexpr PayloadTexts kNestedTexts{"文档嵌套分组载荷数量超出上限", "文档嵌套分组载荷数量无效", "文档嵌套分组对象ID不连续或重复"};

// Checks two lists that describe the same objects before and after a change. Position by position
// both sides must name the same ID, and no ID may occur twice, so [4, 7] pairs with [4, 7] but not
// with [7, 4]. `check_position` supplies the range rules of the element type and runs before the
// pairing test, so its failure is the one reported when both apply.
template <class Assignment, class CheckPosition>
Result<void> check_paired_lists(const std::vector<Assignment>& before, const std::vector<Assignment>& after,
                                const PayloadTexts& texts, CheckPosition&& check_position) {
    if (before.size() > kMaxPayloadList || after.size() > kMaxPayloadList) return budget_exceeded(texts.too_long);
    if (before.empty() || before.size() != after.size()) return plain(texts.invalid);
    std::unordered_set<ObjectId> seen;
    for (std::size_t i = 0; i < before.size(); ++i) {
        BRIVANTA_TRY_VOID(check_position(before[i], after[i]));
        if (before[i].id != after[i].id || !seen.insert(before[i].id).second) return plain(texts.not_paired);
    }
    return core::ok();
}

Result<std::uint64_t> command_cost(std::uint64_t id_clock, std::uint64_t group_clock, const HistoryCommand& command,
                                   HistoryBudget& budget, std::size_t depth);

}  // namespace

// Three objects with two nested groups between them and a clip of four cuts give 3 + 2 + 5 = 10.
// The extra 1 makes a clip without cuts count too.
std::uint64_t document_state_total(const AnnotationDocument& document) {
    std::uint64_t total = saturating_add(document.entries.size(), inner_links(document.entries));
    if (document.long_clip) total = saturating_add(total, saturating_add(document.long_clip->cuts.size(), 1));
    return total;
}

Result<void> check_document_entries(std::uint64_t id_clock, std::uint64_t group_clock,
                                    const std::vector<DocumentEntry>& entries) {
    if (entries.size() > kMaxRestoredObjects) return budget_exceeded("文档历史对象数量超过1024");
    std::unordered_set<ObjectId> seen;
    for (const DocumentEntry& entry : entries) {
        BRIVANTA_TRY_VOID(check_entry_identity(entry, id_clock, group_clock));
        if (!seen.insert(entry.id).second) return plain("文档历史对象ID重复");
    }
    return core::ok();
}

// The clocks are checked before the entries, whose IDs are measured against them. This also runs
// after each command of a replay, so intermediate states must meet the same rules as the stored
// one.
Result<void> check_document_state(const AnnotationDocument& document) {
    if (document.long_clip) {
        if (auto failure = validate_long_clip(*document.long_clip)) return plain(*failure);
    }
    if (document.id_clock > kMaxClock || document.group_clock > kMaxClock) return plain("文档历史分配时钟超过恢复上限");
    BRIVANTA_TRY_VOID(check_document_entries(document.id_clock, document.group_clock, document.entries));
    auto structure = check_group_structure(document.entries, document.group_clock);
    if (auto* failure = std::get_if<std::string>(&structure)) return plain(*failure);
    if (document_state_total(document) > kMaxStateTotal) return budget_exceeded("文档组合内链引用超过上限");
    return core::ok();
}

namespace {

// Checks the command's own data without looking at the document and returns how many payload
// references it adds. A refusal returns no cost, but nodes and inserted IDs counted up to then
// stay in the budget.
Result<std::uint64_t> command_cost(std::uint64_t id_clock, std::uint64_t group_clock, const HistoryCommand& command,
                                   HistoryBudget& budget, std::size_t depth) {
    return std::visit(
        [&](const auto& c) -> Result<std::uint64_t> {
            using Kind = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Kind, LongClipCommand>) {
                if (auto failure = check_clip_command_keeps_source(c.before, c.after)) return plain(*failure);
                std::uint64_t cost = 0;
                // Each present side costs its cuts plus one: from 3 cuts to 5 costs 4 + 6 = 10,
                // and from no clip to 5 cuts costs 6.
                if (c.before) cost += c.before->cuts.size() + 1;
                if (c.after) cost += c.after->cuts.size() + 1;
                return cost;
            } else if constexpr (std::is_same_v<Kind, CropMaskCommand>) {
                return std::uint64_t{2};
            } else if constexpr (std::is_same_v<Kind, ReplaceCommand>) {
                if (c.index > kMaxReplaceIndex) return budget_exceeded("文档历史替换序位超出上限");
                return std::uint64_t{2};
            } else if constexpr (std::is_same_v<Kind, InsertCommand> || std::is_same_v<Kind, RemoveCommand>) {
                if (c.index > kMaxInsertIndex) return budget_exceeded("文档历史对象序位超出上限");
                BRIVANTA_TRY_VOID(check_entry_identity(c.entry, id_clock, group_clock));
                if constexpr (std::is_same_v<Kind, InsertCommand>) {
                    // An ID may be inserted once across all commands sharing the budget, at
                    // whatever batch depth. Removes are not entered here, so inserting an object
                    // and later removing it passes.
                    if (!budget.inserted_ids.insert(c.entry.id).second) return plain("文档历史重复分配对象ID");
                }
                return std::uint64_t{c.entry.nested_groups.size() + 1};
            } else if constexpr (std::is_same_v<Kind, ClearCommand>) {
                BRIVANTA_TRY_VOID(check_document_entries(id_clock, group_clock, c.entries));
                return saturating_add(c.entries.size(), inner_links(c.entries));
            } else if constexpr (std::is_same_v<Kind, BatchCommand>) {
                if (c.commands.empty()) return plain("文档历史包含空批次");
                for (const auto& member : c.commands) {
                    BRIVANTA_TRY_VOID(check_history_command(id_clock, group_clock, member, budget, depth + 1));
                }
                // The members have added their own costs through check_history_command, so
                // charging the batch too would count them twice. The batch still takes one node: a
                // batch of three plain commands uses four nodes.
                return std::uint64_t{0};
            } else if constexpr (std::is_same_v<Kind, GroupsCommand>) {
                BRIVANTA_TRY_VOID(check_paired_lists(c.before, c.after, kGroupsTexts,
                                                     [&](const GroupAssignment& b, const GroupAssignment& a) -> Result<void> {
                                                         // Only `b.id` needs the range test, since
                                                         // check_paired_lists refuses the pair unless `a.id`
                                                         // equals it.
                                                         if (id_out_of_range(b.id, id_clock)) return plain("文档历史对象ID超出分配时钟");
                                                         if (group_out_of_range(b.group, group_clock) || group_out_of_range(a.group, group_clock)) {
                                                             return plain("文档历史组ID超出分配时钟");
                                                         }
                                                         return core::ok();
                                                     }));
                return std::uint64_t{2 * c.before.size()};
            } else if constexpr (std::is_same_v<Kind, NestedGroupsCommand>) {
                std::uint64_t nested = 0;
                BRIVANTA_TRY_VOID(check_paired_lists(
                    c.before, c.after, kNestedTexts,
                    [&](const GroupMembershipAssignment& b, const GroupMembershipAssignment& a) -> Result<void> {
                        if (id_out_of_range(b.id, id_clock)) return plain("文档历史对象ID超出分配时钟");
                        for (const auto* side : {&b, &a}) {
                            if (auto failure = check_group_path(side->membership, group_clock)) return plain(*failure);
                            nested += side->membership.nested_groups.size();
                        }
                        return core::ok();
                    }));
                return saturating_add(2 * c.before.size(), nested);
            } else {
                if (c.before.size() > kMaxPayloadList || c.after.size() > kMaxPayloadList) {
                    return budget_exceeded("文档历史层序载荷数量超出上限");
                }
                if (c.before.empty() || c.before.size() != c.after.size()) return plain("文档历史层序载荷数量无效");
                // Each side must be free of duplicates and both must hold the same IDs, so the
                // command is a pure reordering: [3, 1, 2] to [1, 2, 3] passes at a cost of 6. A
                // set smaller than its list exposes a repeated ID.
                const std::unordered_set<ObjectId> before_ids(c.before.begin(), c.before.end());
                const std::unordered_set<ObjectId> after_ids(c.after.begin(), c.after.end());
                if (before_ids.size() != c.before.size() || after_ids.size() != c.after.size() || before_ids != after_ids) {
                    return plain("文档历史层序不是同组唯一对象ID");
                }
                for (const ObjectId id : c.before) {
                    if (id_out_of_range(id, id_clock)) return plain("文档历史对象ID超出分配时钟");
                }
                return std::uint64_t{2 * c.before.size()};
            }
        },
        command.kind);
}

bool same_entry(const DocumentEntry& a, const DocumentEntry& b) { return document_entry_equals(a, b); }

// Whether the document holds what the command expects on its source side.
bool source_side_matches(const AnnotationDocument& document, const HistoryCommand& command, Direction direction) {
    const bool forward = direction == Direction::forward;
    const auto& entries = document.entries;
    const auto entry_with = [&](ObjectId id) -> const DocumentEntry* {
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const DocumentEntry& e) { return e.id == id; });
        return it == entries.end() ? nullptr : &*it;
    };
    return std::visit(
        [&](const auto& c) -> bool {
            using Kind = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<Kind, LongClipCommand>) {
                return document.long_clip == (forward ? c.before : c.after);
            } else if constexpr (std::is_same_v<Kind, CropMaskCommand>) {
                return optional_lasso_mask_equals(document.crop_mask, forward ? c.before : c.after);
            } else if constexpr (std::is_same_v<Kind, ReplaceCommand>) {
                return c.index < entries.size() && annotation_equals(entries[c.index].object, forward ? c.before : c.after);
            } else if constexpr (std::is_same_v<Kind, InsertCommand> || std::is_same_v<Kind, RemoveCommand>) {
                // Inserting forward and removing backward both add the object. Adding allows an
                // index equal to the size and needs the ID to be absent; taking away needs the
                // identical entry at that exact index.
                const bool adds = forward == std::is_same_v<Kind, InsertCommand>;
                if (adds) return c.index <= entries.size() && entry_with(c.entry.id) == nullptr;
                return c.index < entries.size() && same_entry(entries[c.index], c.entry);
            } else if constexpr (std::is_same_v<Kind, ClearCommand>) {
                // Undoing a clear puts the entries back, which fits only an empty list; clearing
                // needs the whole list to match the recorded entries in order and number.
                if (!forward) return entries.empty();
                return std::equal(entries.begin(), entries.end(), c.entries.begin(), c.entries.end(), same_entry);
            } else if constexpr (std::is_same_v<Kind, BatchCommand>) {
                return true;  // its members are tried one by one by apply_command_checked
            } else if constexpr (std::is_same_v<Kind, GroupsCommand>) {
                return std::all_of((forward ? c.before : c.after).begin(), (forward ? c.before : c.after).end(),
                                   [&](const GroupAssignment& a) {
                                       const DocumentEntry* e = entry_with(a.id);
                                       // An object with nested groups does not fit here even when
                                       // its group matches; such memberships are compared in full
                                       // in the branch below.
                                       return e != nullptr && e->group == a.group && e->nested_groups.empty();
                                   });
            } else if constexpr (std::is_same_v<Kind, NestedGroupsCommand>) {
                const auto& source = forward ? c.before : c.after;
                return std::all_of(source.begin(), source.end(), [&](const GroupMembershipAssignment& a) {
                    const DocumentEntry* e = entry_with(a.id);
                    return e != nullptr && entry_membership(*e) == a.membership;
                });
            } else {
                const auto& source = forward ? c.before : c.after;
                // The source must name every object of the document in its current order; this
                // form of std::equal also fails when the lengths differ.
                return std::equal(entries.begin(), entries.end(), source.begin(), source.end(),
                                  [](const DocumentEntry& e, ObjectId id) { return e.id == id; });
            }
        },
        command.kind);
}

}  // namespace

// The node is counted and the depth tested before the command is read, which bounds the recursion
// through nested batches. Top-level commands start at depth 0, so a command at depth 8 passes and
// one at depth 9 is refused.
Result<void> check_history_command(std::uint64_t id_clock, std::uint64_t group_clock, const HistoryCommand& command,
                                   HistoryBudget& budget, std::size_t depth) {
    ++budget.node_count;
    if (depth > kMaxBatchDepth || budget.node_count > kMaxHistoryNodes) {
        return budget_exceeded("文档历史命令节点或嵌套深度超过上限");
    }
    BRIVANTA_TRY(const std::uint64_t cost, command_cost(id_clock, group_clock, command, budget, depth));
    budget.payload_total = saturating_add(budget.payload_total, cost);
    if (budget.payload_total > kMaxHistoryPayload) return budget_exceeded("文档历史载荷引用超过上限");
    return core::ok();
}

Result<void> apply_command_checked(AnnotationDocument& document, const HistoryCommand& command, Direction direction) {
    if (const auto* batch = std::get_if<BatchCommand>(&command.kind)) {
        // Members are tried on a scratch copy first, so a misfit leaves the document untouched.
        AnnotationDocument scratch = document_content_copy(document);
        if (direction == Direction::forward) {
            for (const auto& member : batch->commands) BRIVANTA_TRY_VOID(apply_command_checked(scratch, member, direction));
        } else {
            // Members are undone last to first, since a later one may depend on what an earlier
            // one did. A batch that inserted an object and then replaced it must undo the replace
            // before taking the object out.
            for (auto it = batch->commands.rbegin(); it != batch->commands.rend(); ++it) {
                BRIVANTA_TRY_VOID(apply_command_checked(scratch, *it, direction));
            }
        }
    } else if (!source_side_matches(document, command, direction)) {
        return plain("文档历史命令与当前对象或遮罩不连续");
    }
    document_apply_command(document, command, direction);
    // The state is checked after the change, so a single command that fails here has already
    // altered the document. check_round_trip and the batch trial above pass copies, which they
    // drop on failure.
    return check_document_state(document);
}

}  // namespace brivanta::annotation
