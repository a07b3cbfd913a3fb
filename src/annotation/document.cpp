#include "annotation/document.hpp"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"
#include "annotation/object_groups.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kDuplicateOffset = 12.0F;

std::ptrdiff_t index_of(const AnnotationDocument& document, ObjectId id) {
    const auto it = std::find_if(document.entries.begin(), document.entries.end(),
                                 [&](const DocumentEntry& e) { return e.id == id; });
    return it == document.entries.end() ? -1 : it - document.entries.begin();
}

ObjectId next_object_id(AnnotationDocument& document) { return ++document.id_clock; }

DocumentEntry top_level_entry(AnnotationObject object, ObjectId id) {
    DocumentEntry entry;
    entry.object = std::move(object);
    entry.id = id;
    return entry;
}

// The last pair for an id wins.
const AnnotationObject* replacement_for(const std::vector<ObjectReplacement>& replacements, ObjectId id) {
    for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
        if (it->first == id) return &it->second;
    }
    return nullptr;
}

// Replace commands for entries with a differing replacement, in document order.
void add_replacements(const AnnotationDocument& document, const std::vector<ObjectReplacement>& replacements,
                      const std::unordered_set<ObjectId>& skipped, std::vector<HistoryCommand>& batch) {
    for (std::size_t i = 0; i < document.entries.size(); ++i) {
        const DocumentEntry& entry = document.entries[i];
        if (skipped.contains(entry.id)) continue;
        const AnnotationObject* replacement = replacement_for(replacements, entry.id);
        if (replacement != nullptr && !annotation_equals(entry.object, *replacement)) {
            batch.push_back({ReplaceCommand{entry.object, *replacement, i}});
        }
    }
}

}  // namespace

const AnnotationObject* document_find_object(const AnnotationDocument& document, ObjectId id) {
    const auto index = index_of(document, id);
    return index < 0 ? nullptr : &document.entries[static_cast<std::size_t>(index)].object;
}

std::vector<AnnotationObject> document_objects(const AnnotationDocument& document) {
    std::vector<AnnotationObject> objects;
    objects.reserve(document.entries.size());
    for (const auto& entry : document.entries) objects.push_back(entry.object);
    return objects;
}

ObjectId document_insert_object(AnnotationDocument& document, AnnotationObject object) {
    const ObjectId id = next_object_id(document);
    const std::uint64_t index = document.entries.size();
    document_execute_command(document, {InsertCommand{top_level_entry(std::move(object), id), index}});
    return id;
}

std::vector<ObjectId> document_insert_objects(AnnotationDocument& document, std::vector<AnnotationObject> objects) {
    std::vector<ObjectId> ids;
    if (objects.empty()) return ids;
    std::vector<HistoryCommand> batch;
    const std::size_t base = document.entries.size();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectId id = next_object_id(document);
        ids.push_back(id);
        batch.push_back({InsertCommand{top_level_entry(std::move(objects[i]), id), base + i}});
    }
    document_execute_command(document, {BatchCommand{std::move(batch)}});
    return ids;
}

std::vector<ObjectId> document_apply_object_changes(AnnotationDocument& document,
                                                    const std::vector<ObjectReplacement>& replacements,
                                                    const std::vector<ObjectId>& removals,
                                                    std::vector<AnnotationObject> new_objects) {
    const std::unordered_set<ObjectId> removed(removals.begin(), removals.end());
    std::vector<HistoryCommand> batch;
    add_replacements(document, replacements, removed, batch);
    std::size_t removed_count = 0;
    for (std::size_t i = document.entries.size(); i-- > 0;) {
        if (!removed.contains(document.entries[i].id)) continue;
        batch.push_back({RemoveCommand{document.entries[i], i}});
        ++removed_count;
    }
    std::vector<ObjectId> ids;
    const std::size_t base = document.entries.size() - removed_count;
    for (std::size_t i = 0; i < new_objects.size(); ++i) {
        const ObjectId id = next_object_id(document);
        ids.push_back(id);
        batch.push_back({InsertCommand{top_level_entry(std::move(new_objects[i]), id), base + i}});
    }
    if (!batch.empty()) document_execute_command(document, {BatchCommand{std::move(batch)}});
    return ids;
}

ObjectId document_insert_object_in_scope(AnnotationDocument& document, AnnotationObject object,
                                         const std::vector<ObjectReplacement>& replacements,
                                         std::size_t wanted_index, const GroupPath& scope) {
    const GroupMembership membership = path_to_membership(resolve_group_scope(document.entries, scope));
    std::vector<HistoryCommand> batch;
    add_replacements(document, replacements, {}, batch);
    const ObjectId id = next_object_id(document);
    DocumentEntry entry{membership.group, std::move(object), membership.nested_groups, id};
    batch.push_back({InsertCommand{std::move(entry), std::min(wanted_index, document.entries.size())}});
    document_execute_command(document, {BatchCommand{std::move(batch)}});
    return id;
}

void document_replace_object(AnnotationDocument& document, ObjectId id, AnnotationObject object) {
    const auto index = index_of(document, id);
    if (index < 0) return;
    const auto& current = document.entries[static_cast<std::size_t>(index)].object;
    if (annotation_equals(current, object)) return;
    document_execute_command(document, {ReplaceCommand{current, std::move(object), static_cast<std::uint64_t>(index)}});
}

void document_remove_object(AnnotationDocument& document, ObjectId id) {
    const auto index = index_of(document, id);
    if (index < 0) return;
    const auto position = static_cast<std::size_t>(index);
    document_execute_command(document, {RemoveCommand{document.entries[position], position}});
}

void document_clear(AnnotationDocument& document) {
    std::vector<HistoryCommand> batch;
    if (!document.entries.empty()) batch.push_back({ClearCommand{document.entries}});
    if (document.crop_mask) batch.push_back({CropMaskCommand{document.crop_mask, std::nullopt}});
    if (batch.empty()) return;
    document_execute_command(document, {BatchCommand{std::move(batch)}});
}

namespace {

// False when the command is a crop-mask change or a batch left empty without them.
bool strip_crop_mask_changes(HistoryCommand& command) {
    if (std::holds_alternative<CropMaskCommand>(command.kind)) return false;
    if (auto* batch = std::get_if<BatchCommand>(&command.kind)) {
        std::erase_if(batch->commands, [](HistoryCommand& inner) { return !strip_crop_mask_changes(inner); });
        return !batch->commands.empty();
    }
    return true;
}

}  // namespace

void document_drop_crop_mask(AnnotationDocument& document) {
    document.crop_mask.reset();
    for (auto* stack : {&document.undo_stack, &document.redo_stack}) {
        std::erase_if(*stack, [](HistoryCommand& command) { return !strip_crop_mask_changes(command); });
    }
    document.merge_key = std::monostate{};
    ++document.change_stamp;
}

void document_set_crop_mask(AnnotationDocument& document, std::optional<LassoMask> mask) {
    if (optional_lasso_mask_equals(document.crop_mask, mask)) return;
    document_execute_command(document, {CropMaskCommand{document.crop_mask, std::move(mask)}});
}

std::vector<ObjectId> document_duplicate_objects(AnnotationDocument& document, const std::vector<ObjectId>& ids,
                                                 const GroupPath& scope) {
    if (resolve_group_scope(document.entries, scope) != scope) return {};
    const std::unordered_set<ObjectId> wanted(ids.begin(), ids.end());
    std::vector<const DocumentEntry*> collected;
    std::unordered_set<GroupId> groups_below_scope;
    for (const DocumentEntry& entry : document.entries) {
        if (!wanted.contains(entry.id) || !object_group_path_starts_with(entry, scope)) continue;
        collected.push_back(&entry);
        const GroupPath path = entry_group_path(entry);
        groups_below_scope.insert(path.begin() + static_cast<std::ptrdiff_t>(scope.size()), path.end());
    }
    if (collected.empty()) return {};
    // Clocks stay within 32 bits so stored documents can always be read back.
    if (document.id_clock + collected.size() > kMaxClock || document.group_clock + groups_below_scope.size() > kMaxClock) {
        return {};
    }
    std::map<GroupId, GroupId> fresh_groups;
    std::vector<HistoryCommand> batch;
    std::vector<ObjectId> new_ids;
    const std::size_t base = document.entries.size();
    for (std::size_t i = 0; i < collected.size(); ++i) {
        DocumentEntry copy = *collected[i];
        annotation_translate(copy.object, kDuplicateOffset, kDuplicateOffset);
        GroupPath path = entry_group_path(copy);
        for (std::size_t level = scope.size(); level < path.size(); ++level) {
            auto [it, inserted] = fresh_groups.try_emplace(path[level], 0);
            if (inserted) it->second = ++document.group_clock;
            path[level] = it->second;
        }
        const GroupMembership membership = path_to_membership(path);
        copy.group = membership.group;
        copy.nested_groups = membership.nested_groups;
        copy.id = next_object_id(document);
        new_ids.push_back(copy.id);
        batch.push_back({InsertCommand{std::move(copy), base + i}});
    }
    document_execute_command(document, {BatchCommand{std::move(batch)}});
    return new_ids;
}

void document_arrange_objects(AnnotationDocument& document, const std::vector<ObjectId>& ids, bool to_front) {
    const std::unordered_set<ObjectId> moved(ids.begin(), ids.end());
    std::vector<ObjectId> before;
    before.reserve(document.entries.size());
    for (const auto& entry : document.entries) before.push_back(entry.id);
    std::vector<ObjectId> after = before;
    std::stable_sort(after.begin(), after.end(), [&](ObjectId a, ObjectId b) {
        // Sorting by membership: to the front, members last; to the back, members first.
        return moved.contains(a) != to_front && moved.contains(b) == to_front;
    });
    if (after == before) return;
    document_execute_command(document, {OrderCommand{std::move(before), std::move(after)}});
}

AnnotationDocument document_content_copy(const AnnotationDocument& document) {
    AnnotationDocument copy;
    copy.entries = document.entries;
    copy.crop_mask = document.crop_mask;
    copy.long_clip = document.long_clip;
    copy.id_clock = document.id_clock;
    copy.group_clock = document.group_clock;
    return copy;
}

bool document_content_equals(const AnnotationDocument& a, const AnnotationDocument& b) {
    return std::equal(a.entries.begin(), a.entries.end(), b.entries.begin(), b.entries.end(), document_entry_equals) &&
           optional_lasso_mask_equals(a.crop_mask, b.crop_mask) && a.long_clip == b.long_clip;
}

DocumentHistoryState clone_document_history_state(const DocumentHistoryState& state) {
    // Shared parts (regions, rich text, mask lists) are immutable, so sharing them is a deep copy.
    return state;
}

}  // namespace brivanta::annotation
