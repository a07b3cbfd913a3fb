#pragma once

#include <optional>
#include <string>
#include <variant>

#include "annotation/document.hpp"

namespace brivanta::annotation {

inline constexpr std::size_t kMaxGroupDepth = 16;

GroupPath entry_group_path(const DocumentEntry& entry);
GroupMembership entry_membership(const DocumentEntry& entry);
GroupPath membership_to_path(const GroupMembership& membership);
GroupMembership path_to_membership(const GroupPath& path);

// Whether the entry's group path begins with `path` (false at once when it is shorter).
bool object_group_path_starts_with(const DocumentEntry& entry, const GroupPath& path);

// Nothing, or the Chinese text of the first rule one membership breaks.
std::optional<std::string> check_group_path(const GroupMembership& membership, std::uint64_t group_clock);

// The number of inner links of the whole tree, or the Chinese text of the first rule it breaks.
std::variant<std::uint64_t, std::string> check_group_structure(const std::vector<DocumentEntry>& entries,
                                                                std::uint64_t group_clock);

// What a selection takes of an object at a scope: the sub-group at the scope's depth, or the
// object itself when it lies directly in the scope.
struct ScopeUnit {
    bool is_group = false;
    std::uint64_t id = 0;  // group id or object id
    friend auto operator<=>(const ScopeUnit&, const ScopeUnit&) = default;
};

// None when the entry lies outside the scope.
std::optional<ScopeUnit> object_scope_unit(const DocumentEntry& entry, const GroupPath& scope);

// The deepest prefix of the scope (at most 16 levels) on which some object still lies.
GroupPath resolve_group_scope(const std::vector<DocumentEntry>& entries, const GroupPath& scope);

// Whether a marquee selects the entry: it lies in the scope, is neither a Watermark nor a
// LocalFill, and its rotated bounds meet the marquee (touching edges count).
bool marquee_hits_object(const DocumentEntry& entry, const GroupPath& scope, const RegionRect& marquee);

// Groups (or ungroups) the selection's units at the scope as one step; true when a step was recorded.
bool document_group_objects(AnnotationDocument& document, const std::vector<ObjectId>& ids, const GroupPath& scope,
                            bool group);

}  // namespace brivanta::annotation
