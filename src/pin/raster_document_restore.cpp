/*
 * Turns a stored raster document into a live annotation document while one budget, passed by
 * reference through every step, counts what is built. restore_raster checks the size of the JSON,
 * restores the crop mask and then takes one of two paths. Without a history, restore_flat numbers
 * the objects afresh; with one, the objects and both stacks are restored into a state that a
 * rebuild function turns into the document. The two public restore functions differ only in the
 * rebuild function they pass. Amounts are charged before the matching live objects are built, and
 * the first refusal ends the restore.
 */
#include "pin/raster_document_restore.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "annotation/history_rebuild.hpp"
#include "annotation/lasso_mask.hpp"
#include "annotation/model_error.hpp"
#include "pin/document_wire.hpp"

namespace brivanta::pin {
namespace {

// Depth 8 still passes and depth 9 is refused. A batch at depth 8 can therefore only be empty,
// since its members would be at depth 9.
constexpr std::size_t kMaxCommandDepth = 8;
// Applies to undo and redo together and counts top-level steps; the members of a batch are counted
// by the budget's commands instead.
constexpr std::size_t kMaxRestoredSteps = 128;

core::Error refusal(const char* text) { return annotation::model_refusal(text); }

// The command counter is missing from this test because count_command checks it together with the
// depth. The limits are inclusive: 8192 objects pass, 8193 do not.
bool within_limits(const PinHistoryBudget& b) {
    return b.objects <= 8192 && b.points <= 65'536 && b.text <= 262'144 && b.regions <= 65'536 &&
           b.nested_references <= 32'768;
}

core::Result<void> check_limits(const PinHistoryBudget& budget) {
    if (!within_limits(budget)) return annotation::model_budget_error("贴图历史超过对象、点数、文字或效果区域容量");
    return {};
}

// Adds with its own overflow message, before any limit is tested.
core::Result<void> add(std::uint64_t& counter, std::uint64_t amount, const char* overflow) {
    // Compares by subtraction because the sum itself could wrap round to a small number and pass
    // the limits. With the counter at max - 3 and an amount of 4, max - 4 is below the counter and
    // the addition is refused.
    if (counter > std::numeric_limits<std::uint64_t>::max() - amount) return std::unexpected(refusal(overflow));
    counter += amount;
    return {};
}

// Counts first and tests afterwards, so the 8192nd command passes and the 8193rd is refused. A
// batch counts as well as its members: a batch of three costs four.
core::Result<void> count_command(PinHistoryBudget& budget, std::size_t depth) {
    ++budget.commands;
    if (depth > kMaxCommandDepth || budget.commands > 8192) return std::unexpected(refusal("贴图历史命令过深或过多"));
    return {};
}

core::Result<annotation::DocumentEntry> restore_history_object(PinHistoryBudget& budget, const WireHistoryObject& stored,
                                                               const FontNameResolver& resolve_font) {
    // Charged before the entry is built, so an object over the limit costs no construction.
    BRIVANTA_TRY_VOID(add_object_to_history_budget(budget, stored.annotation));
    return document_entry_from_wire_object(stored.annotation, stored.id, resolve_font);
}

core::Result<std::vector<annotation::GroupMembershipAssignment>> restore_memberships(
    PinHistoryBudget& budget, const std::vector<WireMembershipPair>& stored) {
    std::vector<annotation::GroupMembershipAssignment> live;
    live.reserve(stored.size());
    for (const auto& [id, membership] : stored) {
        // Each membership is charged on its own, so a long list stops at the first one that breaks
        // a limit.
        BRIVANTA_TRY_VOID(add_membership_to_history_budget(budget, membership));
        live.push_back({id, {membership.group, membership.nested_groups}});
    }
    return live;
}

// A one-to-one copy in stored order. An empty group stays empty, and nothing here can be refused,
// hence the plain return type.
std::vector<annotation::GroupAssignment> restore_groups(const std::vector<WireGroupPair>& stored) {
    std::vector<annotation::GroupAssignment> live;
    live.reserve(stored.size());
    for (const auto& [id, group] : stored) live.push_back({id, group});
    return live;
}

// A document without history: fresh ids in stored order and its groups numbered by first
// appearance; nested paths are not kept.
core::Result<annotation::AnnotationDocument> restore_flat(const WireRasterDocument& stored, PinHistoryBudget& budget,
                                                          annotation::AnnotationDocument document,
                                                          const FontNameResolver& resolve_font) {
    // Maps a stored group number to its new one. Objects with stored groups 7, 3, 7 end up in
    // groups 1, 2, 1.
    std::map<std::uint64_t, annotation::GroupId> groups;
    for (const auto& object : stored.objects) {
        BRIVANTA_TRY_VOID(add_object_to_history_budget(budget, object));
        BRIVANTA_TRY(auto built, annotation_from_wire_object(object, resolve_font));
        annotation::DocumentEntry entry;
        entry.object = std::move(built);
        // Taken before the push below, so the first object gets 0 + 1 = 1.
        entry.id = document.entries.size() + 1;
        if (object.group) {
            // The new number is worked out before the insertion. For a group already seen,
            // try_emplace leaves the entry alone and slot points to the number given earlier.
            const auto [slot, fresh] = groups.try_emplace(*object.group, groups.size() + 1);
            entry.group = slot->second;
        }
        document.entries.push_back(std::move(entry));
    }
    // The clocks hold the last number handed out: three objects in two groups leave 3 and 2.
    document.id_clock = document.entries.size();
    document.group_clock = groups.size();
    return document;
}

}  // namespace

// The group path is checked first, then the nested references, then the remaining counters with
// one test at the end; this order decides which message a bad object gives. A refusal leaves the
// amounts already added in place, so a budget should not be used again after one.
core::Result<void> add_object_to_history_budget(PinHistoryBudget& budget, const WireObject& object) {
    BRIVANTA_TRY_VOID(check_wire_group_path(object.group, object.nested_groups));
    BRIVANTA_TRY_VOID(add(budget.nested_references, object.nested_groups.size(), "贴图历史嵌套组引用溢出"));
    BRIVANTA_TRY_VOID(check_limits(budget));
    // A plain increment cannot wrap, since the test just passed keeps the counter at 8192 or less.
    ++budget.objects;
    BRIVANTA_TRY_VOID(add(budget.points, object.points.size(), "贴图历史点数溢出"));
    BRIVANTA_TRY_VOID(add(budget.text, object.text.size(), "贴图历史文字长度溢出"));
    // Fill and effect regions share one counter, and a missing list adds nothing. For example,
    // 40,000 of one and 30,000 of the other make 70,000 and exceed the 65,536 allowed.
    BRIVANTA_TRY_VOID(add(budget.regions, object.fill_regions ? object.fill_regions->size() : 0, "贴图历史区域数量溢出"));
    BRIVANTA_TRY_VOID(add(budget.regions, object.effect_regions ? object.effect_regions->size() : 0, "贴图历史区域数量溢出"));
    return check_limits(budget);
}

// Charges nested references only, as a membership carries group numbers but no object.
core::Result<void> add_membership_to_history_budget(PinHistoryBudget& budget, const WireGroupMembership& membership) {
    BRIVANTA_TRY_VOID(check_wire_group_path(membership.group, membership.nested_groups));
    BRIVANTA_TRY_VOID(add(budget.nested_references, membership.nested_groups.size(), "贴图历史嵌套组引用溢出"));
    return check_limits(budget);
}

core::Result<std::optional<annotation::LassoMask>> restore_history_crop_mask(PinHistoryBudget& budget,
                                                                             const std::optional<WirePolygon>& mask) {
    // Only an absent mask means none. A mask that is present but has no points goes on to
    // build_lasso_mask, which decides about it.
    if (!mask) return std::optional<annotation::LassoMask>{};
    // Mask points share the counter with object points, and every mask in the history is charged:
    // a crop step with 500 points on each side costs 1000. The test comes before the reserve
    // below.
    BRIVANTA_TRY_VOID(add(budget.points, mask->size(), "贴图历史点数溢出"));
    BRIVANTA_TRY_VOID(check_limits(budget));
    std::vector<core::PointF> points;
    points.reserve(mask->size());
    for (const auto& [x, y] : *mask) {
        // A single NaN or infinite coordinate refuses the whole mask before any geometry is
        // computed from it.
        if (!std::isfinite(x) || !std::isfinite(y)) return std::unexpected(refusal("贴图历史套索坐标无效"));
        points.push_back({x, y});
    }
    auto built = annotation::build_lasso_mask(points);
    if (!built) return std::unexpected(refusal("贴图历史套索轮廓无效"));
    return built;
}

core::Result<annotation::HistoryCommand> restore_history_command(const WireCommand& command, PinHistoryBudget& budget,
                                                                 std::size_t depth, const FontNameResolver& resolve_font) {
    using Result = core::Result<annotation::HistoryCommand>;
    // Runs before the payload is looked at, so the depth test also bounds the recursion through
    // batches.
    BRIVANTA_TRY_VOID(count_command(budget, depth));
    return std::visit(
        annotation::Overloaded{
            [&](const WireCropMaskCommand& c) -> Result {
                // Either side may be none, which costs nothing and stands for no mask before or
                // after the step.
                BRIVANTA_TRY(auto before, restore_history_crop_mask(budget, c.before));
                BRIVANTA_TRY(auto after, restore_history_crop_mask(budget, c.after));
                return annotation::HistoryCommand{annotation::CropMaskCommand{std::move(before), std::move(after)}};
            },
            [&](const WireInsertCommand& c) -> Result {
                BRIVANTA_TRY(auto entry, restore_history_object(budget, c.object, resolve_font));
                // The index is carried over as stored and is not compared with the number of
                // objects here.
                return annotation::HistoryCommand{annotation::InsertCommand{std::move(entry), c.index}};
            },
            [&](const WireRemoveCommand& c) -> Result {
                BRIVANTA_TRY(auto entry, restore_history_object(budget, c.object, resolve_font));
                return annotation::HistoryCommand{annotation::RemoveCommand{std::move(entry), c.index}};
            },
            [&](const WireReplaceCommand& c) -> Result {
                // The live command is built from two bare annotations and an index, so group data
                // on either side would be lost without notice. It is refused instead, before
                // anything is charged.
                for (const WireObject* side : {&c.before, &c.after}) {
                    if (side->group || !side->nested_groups.empty()) return std::unexpected(refusal("贴图替换历史混入组字段"));
                }
                // Both sides are charged before either is built, so one replacement counts as two
                // objects.
                BRIVANTA_TRY_VOID(add_object_to_history_budget(budget, c.before));
                BRIVANTA_TRY_VOID(add_object_to_history_budget(budget, c.after));
                BRIVANTA_TRY(auto before, annotation_from_wire_object(c.before, resolve_font));
                BRIVANTA_TRY(auto after, annotation_from_wire_object(c.after, resolve_font));
                return annotation::HistoryCommand{annotation::ReplaceCommand{std::move(before), std::move(after), c.index}};
            },
            [&](const WireClearCommand& c) -> Result {
                annotation::ClearCommand clear;
                clear.entries.reserve(c.objects.size());
                for (const auto& stored : c.objects) {
                    BRIVANTA_TRY(auto entry, restore_history_object(budget, stored, resolve_font));
                    clear.entries.push_back(std::move(entry));
                }
                return annotation::HistoryCommand{std::move(clear)};
            },
            [&](const WireBatchCommand& c) -> Result {
                annotation::BatchCommand batch;
                batch.commands.reserve(c.commands.size());
                for (const auto& member : c.commands) {
                    // Recurses with the same budget and one more level, so splitting work over
                    // nested batches gains no extra room. One bad member refuses the whole batch.
                    BRIVANTA_TRY(auto live, restore_history_command(member, budget, depth + 1, resolve_font));
                    batch.commands.push_back(std::move(live));
                }
                return annotation::HistoryCommand{std::move(batch)};
            },
            [&](const WireGroupsCommand& c) -> Result {
                return annotation::HistoryCommand{annotation::GroupsCommand{restore_groups(c.before), restore_groups(c.after)}};
            },
            [&](const WireNestedGroupsCommand& c) -> Result {
                // Both sides are charged, so a path that is the same before and after counts
                // twice.
                BRIVANTA_TRY(auto before, restore_memberships(budget, c.before));
                BRIVANTA_TRY(auto after, restore_memberships(budget, c.after));
                return annotation::HistoryCommand{annotation::NestedGroupsCommand{std::move(before), std::move(after)}};
            },
            [&](const WireOrderCommand& c) -> Result {
                return annotation::HistoryCommand{annotation::OrderCommand{c.before, c.after}};
            },
        },
        command.kind);
}

namespace {

using Rebuild = core::Result<annotation::AnnotationDocument> (*)(annotation::DocumentHistoryState state);

// Gives the plain rebuild the signature of Rebuild, so that it can be passed as a pointer; its
// error goes back unchanged.
core::Result<annotation::AnnotationDocument> rebuild_whole(annotation::DocumentHistoryState state) {
    return annotation::rebuild_document_from_history(state);
}

core::Result<annotation::AnnotationDocument> restore_raster(const WireRasterDocument& document,
                                                            const FontNameResolver& resolve_font, Rebuild rebuild) {
    // The text's size first: a stored document is outside data, and its size bounds all the rest.
    Writer writer;
    // Writes the document out again just to measure it, so the limit applies to this text and not
    // to the layout the document was read from.
    core::json::write_value(writer, document);
    if (writer.text().size() > kMaxRestoredDocumentBytes) return std::unexpected(refusal("贴图恢复文档超过字节容量"));
    PinHistoryBudget budget;
    annotation::AnnotationDocument live;
    // Restored ahead of the choice below because both paths need it, and its points count against
    // the same budget.
    BRIVANTA_TRY(live.crop_mask, restore_history_crop_mask(budget, document.mask));
    // This path has no steps to replay, so the rebuild function is not called.
    if (!document.history) return restore_flat(document, budget, std::move(live), resolve_font);

    const WireHistory& history = *document.history;
    const bool nested = std::ranges::any_of(document.objects, [](const WireObject& o) { return !o.nested_groups.empty(); });
    // The version has to agree with the content: it is worked out from whether an object has
    // nested groups and from the history itself, then compared with the stored one.
    if (history.version != wire_history_version(nested, history)) return std::unexpected(refusal("贴图历史版本与嵌套载荷不匹配"));
    // The equal sizes make history.ids[i] valid in the loop below. Steps are summed over both
    // stacks: 100 undo and 28 redo steps pass, 101 and 28 do not.
    if (history.ids.size() != document.objects.size() || history.undo.size() + history.redo.size() > kMaxRestoredSteps)
        return std::unexpected(refusal("贴图历史版本、对象身份或步骤数量无效"));
    annotation::DocumentHistoryState state;
    state.crop_mask = std::move(live.crop_mask);
    state.id_clock = history.next_id;
    state.group_clock = history.next_group;
    for (std::size_t i = 0; i < document.objects.size(); ++i) {
        // Joins the id and the object by position into a temporary WireHistoryObject, so that
        // document objects and remembered objects take the same route.
        BRIVANTA_TRY(auto entry, restore_history_object(budget, {history.ids[i], document.objects[i]}, resolve_font));
        state.entries.push_back(std::move(entry));
    }
    // Undo is restored before redo, so it draws on the budget first. Stored order is kept within
    // each stack, and each step starts at depth 0.
    for (const auto& [stored, stack] : {std::pair{&history.undo, &state.undo_stack}, std::pair{&history.redo, &state.redo_stack}}) {
        for (const auto& command : *stored) {
            BRIVANTA_TRY(auto restored, restore_history_command(command, budget, 0, resolve_font));
            stack->push_back(std::move(restored));
        }
    }
    return rebuild(std::move(state));
}

}  // namespace

core::Result<annotation::AnnotationDocument> restore_pin_raster_document(const WireRasterDocument& document,
                                                                         const FontNameResolver& resolve_font) {
    return restore_raster(document, resolve_font, &rebuild_whole);
}

core::Result<annotation::AnnotationDocument> restore_pin_raster_document_giving_way(const WireRasterDocument& document,
                                                                                    const FontNameResolver& resolve_font) {
    // Steps give way only in the rebuild. Breaking the byte, step or budget limits in
    // restore_raster is still refused outright.
    return restore_raster(document, resolve_font, &rebuild_giving_way);
}

// Each pass that does not return removes one step, so the loop ends: 128 steps allow at most 129
// rebuilds.
core::Result<annotation::AnnotationDocument> rebuild_giving_way(annotation::DocumentHistoryState state) {
    for (;;) {
        auto rebuilt = annotation::rebuild_document_from_history(state);
        // Errors other than the history budget return at once, because the loop drops steps for
        // that one reason only.
        if (rebuilt || !annotation::is_history_budget_exceeded(rebuilt.error())) return rebuilt;
        if (state.undo_stack.empty() && state.redo_stack.empty()) return rebuilt;
        // Evens the stacks out. From 5 undo and 3 redo steps the sizes go to 4 and 3, 3 and 3, 2
        // and 3, then 2 and 2.
        auto& side = state.undo_stack.size() >= state.redo_stack.size() ? state.undo_stack : state.redo_stack;
        // Removing from the front keeps the steps nearest the current state, so the remaining ones
        // still follow on from it.
        side.erase(side.begin());
    }
}

core::Result<void> check_restorable_raster_document(const WireRasterDocument& document) {
    // Any family name is as good as another for the check; only the live style needs a listed one.
    const FontNameResolver any_font = [](std::string_view) { return annotation::FontFamily{}; };
    // Uses the restore that drops nothing, so a document that fits only after losing steps fails
    // this check.
    BRIVANTA_TRY_VOID(restore_pin_raster_document(document, any_font));
    return {};
}

}  // namespace brivanta::pin
