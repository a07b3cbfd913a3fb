#include "annotation/annotation_lookup.hpp"

#include <algorithm>

namespace brivanta::annotation {

bool entry_in_scope(const DocumentEntry& entry, std::span<const std::uint64_t> scope) {
    if (scope.empty()) return true;
    if (!entry.group || entry.nested_groups.size() + 1 < scope.size()) return false;
    if (*entry.group != scope[0]) return false;
    return std::equal(scope.begin() + 1, scope.end(), entry.nested_groups.begin());
}

const DocumentEntry* topmost_annotation_at(std::span<const DocumentEntry> entries, std::span<const std::uint64_t> scope,
                                           Tool filter, float x, float y, float tolerance, const HitTest& hit_test) {
    const bool edit = filter == Tool::Edit;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry_in_scope(*entry, scope)) continue;
        if (!edit && entry->object.tool != filter) continue;
        if (hit_test(entry->object, x, y, tolerance, edit)) return &*entry;
    }
    return nullptr;
}

bool entry_selected_in_scope(const DocumentEntry& entry, std::span<const std::uint64_t> selected_ids,
                             std::span<const std::uint64_t> scope) {
    return std::find(selected_ids.begin(), selected_ids.end(), entry.id) != selected_ids.end() &&
           entry_in_scope(entry, scope);
}

}  // namespace brivanta::annotation
