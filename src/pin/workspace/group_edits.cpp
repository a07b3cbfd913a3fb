/*
 * Turns one edit request into a changed workspace and saves it. apply_pin_group_edit takes the
 * lock, loads the workspace, lets EditApplier change that copy in memory, and commits only if the
 * copy now differs from what was loaded. Edits on pins go through change_pin, which answers the
 * pin's id so that the commit's trimming can be told which pin to keep; group edits and the
 * startup setting answer no id. A refused edit returns before the commit, so its partial state is
 * simply dropped.
 */
#include "pin/workspace/group_edits.hpp"

#include <algorithm>
#include <set>

#include "pin/workspace/database_recovery.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_commit.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
namespace {

// ASCII white space only; a full-width space, common in Chinese input, is not stripped.
constexpr std::string_view kWhite = " \t\n\v\f\r";

// Text of nothing but white space gives an empty string. For " a b " the first kept index is 1 and
// the last 3, so 3 - 1 + 1 = 3 characters remain: "a b".
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(kWhite) - first + 1));
}

core::Error missing_group() { return core::Error::not_found({"分组不存在", "The group doesn't exist"}); }
core::Error missing_pin() { return core::Error::not_found({"贴图记录不存在", "The pin record doesn't exist"}); }

// The pointer leads into workspace.groups, so it must not be used after groups are added, erased
// or reassigned.
WireGroup* find_group(PinWorkspace& workspace, std::string_view id) {
    const auto found = std::ranges::find(workspace.groups, id, &WireGroup::id);
    return found == workspace.groups.end() ? nullptr : &*found;
}

// Applies one edit in memory; answers the pin it names, if any.
class EditApplier {
public:
    explicit EditApplier(PinWorkspace& workspace) : workspace_(workspace) {}

    core::Result<std::optional<std::string>> operator()(const CreateGroup& edit) {
        BRIVANTA_TRY_VOID(check_pin_name(edit.name, kMaxGroupNameCharacters, EmptyName::refused));
        // Reaching the limit refuses the edit before anything is added. Names are not compared
        // with those of other groups: two groups may share one, since the id tells them apart.
        if (workspace_.groups.size() >= kMaxPinGroups)
            return std::unexpected(core::Error::budget({"最多支持 32 个贴图分组", "At most 32 pin groups are supported"}));
        workspace_.groups.push_back({new_workspace_id("group"), trimmed(edit.name)});
        // A new group becomes the current one at once.
        workspace_.current_group = workspace_.groups.back().id;
        return std::nullopt;
    }
    core::Result<std::optional<std::string>> operator()(const RenameGroup& edit) {
        BRIVANTA_TRY_VOID(check_pin_name(edit.name, kMaxGroupNameCharacters, EmptyName::refused));
        WireGroup* group = find_group(workspace_, edit.group_id);
        if (!group) return std::unexpected(missing_group());
        group->name = trimmed(edit.name);
        return std::nullopt;
    }
    core::Result<std::optional<std::string>> operator()(const ReorderGroups& edit) {
        std::set<std::string_view> listed(edit.group_ids.begin(), edit.group_ids.end());
        // Equal sizes alone would let a repeated id hide a missing one: for groups g1, g2, g3 the
        // list g1, g2, g2 has three entries, but the set holds two. Once this check passes,
        // find_group below can't answer null.
        const bool complete = edit.group_ids.size() == workspace_.groups.size() && listed.size() == edit.group_ids.size() &&
                              std::ranges::all_of(workspace_.groups, [&](const WireGroup& g) { return listed.contains(g.id); });
        if (!complete) return std::unexpected(workspace_fault("分组排序必须包含每个现有分组且不能重复"));
        std::vector<WireGroup> ordered;
        // Groups are copied, not moved, so the old vector stays searchable by id until it is
        // replaced.
        for (const auto& id : edit.group_ids) ordered.push_back(*find_group(workspace_, id));
        workspace_.groups = std::move(ordered);
        return std::nullopt;
    }
    core::Result<std::optional<std::string>> operator()(const DeleteGroup& edit) {
        if (edit.group_id == "0")
            return std::unexpected(core::Error::bad_input({"默认分组不能删除", "The default group can't be deleted"}));
        if (!find_group(workspace_, edit.group_id)) return std::unexpected(missing_group());
        // The status is not looked at: a closed pin can be reopened, and would then name a group
        // that no longer exists.
        if (std::ranges::any_of(workspace_.pins, [&](const PinRecord& pin) { return pin.group_id == edit.group_id; }))
            return std::unexpected(core::Error::bad_input({"请先移走分组内的贴图（包括已关闭贴图）",
                                                           "Move the pins out of the group first (including closed pins)"}));
        std::erase_if(workspace_.groups, [&](const WireGroup& group) { return group.id == edit.group_id; });
        // Keeps current_group from naming the group just erased.
        if (workspace_.current_group == edit.group_id) workspace_.current_group = "0";
        return std::nullopt;
    }
    core::Result<std::optional<std::string>> operator()(const SelectGroup& edit) {
        if (!find_group(workspace_, edit.group_id)) return std::unexpected(missing_group());
        workspace_.current_group = edit.group_id;
        return std::nullopt;
    }
    core::Result<std::optional<std::string>> operator()(const MovePin& edit) {
        if (!find_group(workspace_, edit.group_id))
            return std::unexpected(core::Error::not_found({"目标分组不存在", "The target group doesn't exist"}));
        // std::exchange stores the new value and answers the old one, so the comparison tells
        // whether anything changed: moving a pin from g1 to g1 answers false.
        return change_pin(edit.pin_id, [&](PinRecord& pin) { return std::exchange(pin.group_id, edit.group_id) != edit.group_id; });
    }
    core::Result<std::optional<std::string>> operator()(const SetPinTitle& edit) {
        // An empty title is accepted, and unlike a group name the title is stored untrimmed.
        BRIVANTA_TRY_VOID(check_pin_name(edit.title, kMaxPinTitleCharacters, EmptyName::allowed));
        return change_pin(edit.pin_id, [&](PinRecord& pin) { return std::exchange(pin.title, edit.title) != edit.title; });
    }
    core::Result<std::optional<std::string>> operator()(const SetPinHidden& edit) {
        return change_pin(edit.pin_id, [&](PinRecord& pin) { return std::exchange(pin.hidden, edit.hidden) != edit.hidden; });
    }
    core::Result<std::optional<std::string>> operator()(const SetRestoreOnStartup& edit) {
        workspace_.restore_on_startup = edit.restore;
        return std::nullopt;
    }
    core::Result<std::optional<std::string>> operator()(const ClosePin& edit) {
        auto named = change_pin(edit.pin_id, [](PinRecord& pin) {
            return std::exchange(pin.status, std::string(kPinStatusClosed)) != kPinStatusClosed;
        });
        // Only a pin that was really open moves to the end. Moving it on a repeated close could
        // reorder the records and cause a needless commit. This comes after change_pin, which is
        // then done with its pointer into the records.
        if (named && changed_) move_pin_record_to_end(workspace_, edit.pin_id);
        return named;
    }
    core::Result<std::optional<std::string>> operator()(const ReopenPin& edit) {
        return change_pin(edit.pin_id, [](PinRecord& pin) {
            return std::exchange(pin.status, std::string(kPinStatusActive)) != kPinStatusActive;
        });
    }

private:
    // Finds the record, runs the change on it and answers its id, even when the change had no
    // effect. The callable must answer whether it altered the record.
    template <class Change>
    core::Result<std::optional<std::string>> change_pin(const std::string& id, Change&& change) {
        PinRecord* pin = find_pin_record(workspace_, id);
        if (!pin) return std::unexpected(missing_pin());
        changed_ = change(*pin);
        // Stamping an unchanged record would make the workspace differ from the loaded copy, and
        // an edit already in effect would then be saved.
        if (changed_) pin->updated_ms = now_unix_ms();
        return id;
    }

    PinWorkspace& workspace_;
    // Set by change_pin and read by the ClosePin edit right after it; it describes the last change
    // only.
    bool changed_ = false;
};

}  // namespace

core::Result<PinWorkspace> apply_pin_group_edit(const std::filesystem::path& root, const PinWorkspaceEdit& edit) {
    // Held until return, so the load, the edit and the commit form one step for others who take
    // this lock.
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
    // A full copy, so the comparison below covers groups, records and settings alike without each
    // edit having to report its own changes.
    const PinWorkspace loaded = workspace;
    EditApplier applier(workspace);
    BRIVANTA_TRY(const auto named_pin, std::visit(applier, edit));
    if (workspace == loaded) return workspace;
    CommitOptions options;
    options.trim.kept_pin = named_pin;
    BRIVANTA_TRY_VOID(commit_pin_workspace(root, workspace, options));
    return workspace;
}

}  // namespace brivanta::pin
