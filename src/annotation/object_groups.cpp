/*
 * Reads, checks and edits the group nesting of document entries. An entry keeps its outermost
 * group apart from its inner ones, and the code joins them into one path, outermost first, to
 * compare and edit it. A scope is such a path, and a selection at a scope consists of units:
 * sub-groups one level below it, or objects lying directly in it. document_group_objects widens
 * selected ids to whole units, edits the paths aside, has check_group_structure judge a trial copy
 * and then hands one command to the document.
 */
#include "annotation/object_groups.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"
#include "core/checked_math.hpp"

namespace brivanta::annotation {

GroupPath membership_to_path(const GroupMembership& membership) {
    GroupPath path;
    if (membership.group) path.push_back(*membership.group);
    path.insert(path.end(), membership.nested_groups.begin(), membership.nested_groups.end());
    return path;
}

// The inverse of membership_to_path: {3, 7, 9} becomes group 3 with nested groups {7, 9}.
GroupMembership path_to_membership(const GroupPath& path) {
    if (path.empty()) return {};
    return {path.front(), GroupPath(path.begin() + 1, path.end())};
}

GroupMembership entry_membership(const DocumentEntry& entry) { return {entry.group, entry.nested_groups}; }

GroupPath entry_group_path(const DocumentEntry& entry) { return membership_to_path(entry_membership(entry)); }

bool object_group_path_starts_with(const DocumentEntry& entry, const GroupPath& path) {
    const std::size_t length = (entry.group ? 1 : 0) + entry.nested_groups.size();
    // An empty path passes here and skips the loop, so the empty scope matches every entry.
    if (length < path.size()) return false;
    // The same path `membership_to_path` gives, read in place: an entry built without its outer
    // group (which the restore checks refuse) is compared by its nested groups alone.
    const std::size_t outer = entry.group ? 1 : 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const GroupId id = i < outer ? *entry.group : entry.nested_groups[i - outer];
        if (id != path[i]) return false;
    }
    return true;
}

std::optional<std::string> check_group_path(const GroupMembership& membership, std::uint64_t group_clock) {
    // Tested on the raw membership, since joining would move the first nested group into the
    // outermost place and hide the gap.
    if (!membership.group && !membership.nested_groups.empty()) return "组合内链缺少最外层组号";
    const GroupPath path = membership_to_path(membership);
    if (path.size() > kMaxGroupDepth) return "组合层级超过16层";
    for (std::size_t i = 0; i < path.size(); ++i) {
        // New ids come from raising the clock by one, so a valid id lies between 1 and the clock.
        if (path[i] == 0 || path[i] > group_clock) return "组合路径组号超出分配时钟";
        // Searches just the part before i, so a find that ends at i means the id is new; {3, 7, 3}
        // fails at the last element.
        if (std::find(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i), path[i]) !=
            path.begin() + static_cast<std::ptrdiff_t>(i)) {
            return "组合路径包含循环或重复组号";
        }
    }
    return std::nullopt;
}

std::variant<std::uint64_t, std::string> check_group_structure(const std::vector<DocumentEntry>& entries,
                                                                std::uint64_t group_clock) {
    std::unordered_map<GroupId, GroupPath> ancestors;
    std::uint64_t inner_links = 0;
    for (const DocumentEntry& entry : entries) {
        if (auto failure = check_group_path(entry_membership(entry), group_clock)) return *failure;
        const auto total = core::checked_add<std::uint64_t>(inner_links, entry.nested_groups.size());
        if (!total) return std::string("组合内链引用数量溢出");
        inner_links = *total;
        const GroupPath path = entry_group_path(entry);
        for (std::size_t i = 0; i < path.size(); ++i) {
            const GroupPath chain(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(i));
            // The first sighting of a group stores the chain above it, and each later one must
            // match. Paths {3, 7} and {5, 7} fail, as 7 would lie in both 3 and 5; so do {3, 7}
            // and {7}.
            const auto [it, inserted] = ancestors.try_emplace(path[i], chain);
            if (!inserted && it->second != chain) return std::string("同一组合在当前文档具有多个祖先或父组");
        }
    }
    return inner_links;
}

GroupPath resolve_group_scope(const std::vector<DocumentEntry>& entries, const GroupPath& scope) {
    // Starts with the full scope and drops the innermost level each round: {3, 7} falls back to
    // {3] once no entry lies in 7.
    for (std::size_t n = std::min(scope.size(), kMaxGroupDepth); n > 0; --n) {
        const GroupPath prefix(scope.begin(), scope.begin() + static_cast<std::ptrdiff_t>(n));
        const bool exists = std::any_of(entries.begin(), entries.end(),
                                        [&](const DocumentEntry& e) { return object_group_path_starts_with(e, prefix); });
        if (exists) return prefix;
    }
    return {};
}

bool marquee_hits_object(const DocumentEntry& entry, const GroupPath& scope, const RegionRect& m) {
    if (!object_group_path_starts_with(entry, scope)) return false;
    if (entry.object.tool == Tool::Watermark || entry.object.tool == Tool::LocalFill) return false;
    // Compares boxes, not outlines, so a marquee over the empty corner of a turned shape still
    // selects it. The marquee is expected to have non-negative width and height.
    const Rect r = annotation_rotated_bounds(entry.object);
    return r.x <= m.x + m.width && m.x <= r.x + r.width && r.y <= m.y + m.height && m.y <= r.y + r.height;
}

std::optional<ScopeUnit> object_scope_unit(const DocumentEntry& entry, const GroupPath& scope) {
    if (!object_group_path_starts_with(entry, scope)) return std::nullopt;
    const GroupPath path = entry_group_path(entry);
    // At scope {3}, an entry with path {3, 7, 9} belongs to group 7, while one with path {3}
    // stands for itself.
    if (path.size() > scope.size()) return ScopeUnit{true, path[scope.size()]};
    return ScopeUnit{false, entry.id};
}

namespace {

constexpr std::size_t kMaxGroupTargets = 1024;

}  // namespace

bool document_group_objects(AnnotationDocument& document, const std::vector<ObjectId>& ids, const GroupPath& scope,
                            bool group) {
    // Refuses a scope on which no entry lies any more, or one deeper than the limit; the empty
    // scope resolves to itself.
    if (resolve_group_scope(document.entries, scope) != scope) return false;
    const std::unordered_set<ObjectId> selected(ids.begin(), ids.end());
    // The set merges members of one sub-group into a single unit. Ids that are not in the document
    // or lie outside the scope add nothing.
    std::set<ScopeUnit> units;
    for (const DocumentEntry& entry : document.entries) {
        if (!selected.contains(entry.id)) continue;
        if (auto unit = object_scope_unit(entry, scope)) units.insert(*unit);
    }
    std::vector<std::size_t> targets;
    for (std::size_t i = 0; i < document.entries.size(); ++i) {
        const auto unit = object_scope_unit(document.entries[i], scope);
        // Picks up the unselected members too, so a sub-group is moved as a whole even if just one
        // of its objects was selected.
        if (unit && units.contains(*unit)) targets.push_back(i);
    }
    if (targets.empty() || targets.size() > kMaxGroupTargets) return false;

    std::uint64_t new_clock = document.group_clock;
    if (group) {
        // Two members of the same sub-group are one unit and cannot be grouped again. A clock at
        // its maximum has no id left to give.
        if (units.size() < 2 || document.group_clock >= kMaxClock) return false;
        new_clock = document.group_clock + 1;
    }
    std::vector<GroupMembership> before;
    std::vector<GroupMembership> after;
    bool changed = false;
    for (const std::size_t index : targets) {
        const DocumentEntry& entry = document.entries[index];
        GroupPath path = entry_group_path(entry);
        // The edit happens right behind the scope. With scope {3} and path {3, 7}, grouping under
        // new id 12 gives {3, 12, 7}, and ungrouping gives {3}.
        const auto at = path.begin() + static_cast<std::ptrdiff_t>(scope.size());
        if (group) {
            // One entry at full depth refuses the whole step; the document is still untouched
            // here.
            if (path.size() >= kMaxGroupDepth) return false;
            path.insert(at, new_clock);
        } else if (path.size() > scope.size()) {
            path.erase(at);
        }
        before.push_back(entry_membership(entry));
        after.push_back(path_to_membership(path));
        changed = changed || after.back() != before.back();
    }
    // Ungrouping objects that lie directly in the scope changes no path, so no empty step reaches
    // the history.
    if (!changed) return false;

    // Trial on a copy: the new tree must pass the same checks a stored document must pass.
    std::vector<DocumentEntry> trial = document.entries;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        trial[targets[i]].group = after[i].group;
        trial[targets[i]].nested_groups = after[i].nested_groups;
    }
    // Checked against the new clock, because the old one would reject the id just given out.
    if (std::holds_alternative<std::string>(check_group_structure(trial, new_clock))) return false;

    const auto has_nested = [](const GroupMembership& m) { return !m.nested_groups.empty(); };
    HistoryCommand command;
    // The flat command carries the outermost group alone, so it is enough just when no target has
    // nested groups before or after the step.
    if (std::any_of(before.begin(), before.end(), has_nested) || std::any_of(after.begin(), after.end(), has_nested)) {
        NestedGroupsCommand nested;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const ObjectId id = document.entries[targets[i]].id;
            nested.before.push_back({id, before[i]});
            nested.after.push_back({id, after[i]});
        }
        command.kind = std::move(nested);
    } else {
        GroupsCommand flat;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const ObjectId id = document.entries[targets[i]].id;
            flat.before.push_back({id, before[i].group});
            flat.after.push_back({id, after[i].group});
        }
        command.kind = std::move(flat);
    }
    // Raised after the last refusal, so a failed call uses up no id; ungrouping writes back the
    // old value.
    document.group_clock = new_clock;
    document_execute_command(document, std::move(command));
    return true;
}

}  // namespace brivanta::annotation
