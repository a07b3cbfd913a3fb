#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "annotation/lasso_mask.hpp"
#include "annotation/long_clip.hpp"
#include "annotation/object.hpp"

namespace brivanta::annotation {

using ObjectId = std::uint64_t;
using GroupId = std::uint64_t;
// Outermost group first.
using GroupPath = std::vector<GroupId>;

// One object slot: its place in the group tree, the object and its stable id.
struct DocumentEntry {
    std::optional<GroupId> group;      // outermost group; none at the top level
    AnnotationObject object;
    std::vector<GroupId> nested_groups;  // inner groups, outer to inner; empty without `group`
    ObjectId id = 0;
};

struct GroupMembership {
    std::optional<GroupId> group;
    std::vector<GroupId> nested_groups;
    friend bool operator==(const GroupMembership&, const GroupMembership&) = default;
};

struct GroupAssignment {
    ObjectId id = 0;
    std::optional<GroupId> group;
    friend bool operator==(const GroupAssignment&, const GroupAssignment&) = default;
};

struct GroupMembershipAssignment {
    ObjectId id = 0;
    GroupMembership membership;
    friend bool operator==(const GroupMembershipAssignment&, const GroupMembershipAssignment&) = default;
};

struct HistoryCommand;

struct LongClipCommand {
    std::optional<LongClip> before, after;
};
struct CropMaskCommand {
    std::optional<LassoMask> before, after;
};
struct InsertCommand {
    DocumentEntry entry;
    std::uint64_t index = 0;
};
struct ReplaceCommand {
    AnnotationObject before, after;
    std::uint64_t index = 0;
};
struct RemoveCommand {
    DocumentEntry entry;
    std::uint64_t index = 0;
};
struct ClearCommand {
    std::vector<DocumentEntry> entries;
};
struct BatchCommand {
    std::vector<HistoryCommand> commands;
};
struct GroupsCommand {
    std::vector<GroupAssignment> before, after;
};
struct NestedGroupsCommand {
    std::vector<GroupMembershipAssignment> before, after;
};
struct OrderCommand {
    std::vector<ObjectId> before, after;
};

// One undoable change holding both its before and after state. The alternative order is the
// order of the stored kind names, with the long clip (never stored) in front.
struct HistoryCommand {
    std::variant<LongClipCommand, CropMaskCommand, InsertCommand, ReplaceCommand, RemoveCommand, ClearCommand,
                 BatchCommand, GroupsCommand, NestedGroupsCommand, OrderCommand>
        kind;
};

// None, one value (a continuous parameter adjustment) or four (a watermark layer edit).
using HistoryMergeKey = std::variant<std::monostate, std::uint64_t, std::array<std::uint64_t, 4>>;

inline constexpr std::size_t kMaxUndoSteps = 128;
inline constexpr std::uint64_t kMaxClock = 0xFFFFFFFF;

// The annotations of one canvas in drawing order (bottom first), with their history. Changed only
// through the document operations, each change one executed command; owned by one editor on the
// UI thread.
struct AnnotationDocument {
    HistoryMergeKey merge_key;
    std::vector<DocumentEntry> entries;
    std::vector<HistoryCommand> undo_stack;  // newest last
    std::vector<HistoryCommand> redo_stack;  // newest last
    std::optional<LongClip> long_clip;
    std::optional<LassoMask> crop_mask;
    std::uint64_t id_clock = 0;
    std::uint64_t group_clock = 0;
    std::uint64_t change_stamp = 0;  // every application, forward or backward
    std::uint64_t revision = 0;      // every new or merged step
};

// The restorable content of a document, as snapshots hand it over.
struct DocumentHistoryState {
    std::vector<DocumentEntry> entries;
    std::vector<HistoryCommand> undo_stack;
    std::vector<HistoryCommand> redo_stack;
    std::optional<LongClip> long_clip;
    std::optional<LassoMask> crop_mask;
    std::uint64_t id_clock = 0;
    std::uint64_t group_clock = 0;
};

using ObjectReplacement = std::pair<ObjectId, AnnotationObject>;

const AnnotationObject* document_find_object(const AnnotationDocument& document, ObjectId id);
std::vector<AnnotationObject> document_objects(const AnnotationDocument& document);
ObjectId document_insert_object(AnnotationDocument& document, AnnotationObject object);
std::vector<ObjectId> document_insert_objects(AnnotationDocument& document, std::vector<AnnotationObject> objects);
std::vector<ObjectId> document_apply_object_changes(AnnotationDocument& document,
                                                    const std::vector<ObjectReplacement>& replacements,
                                                    const std::vector<ObjectId>& removals,
                                                    std::vector<AnnotationObject> new_objects);
ObjectId document_insert_object_in_scope(AnnotationDocument& document, AnnotationObject object,
                                         const std::vector<ObjectReplacement>& replacements,
                                         std::size_t wanted_index, const GroupPath& scope);
void document_replace_object(AnnotationDocument& document, ObjectId id, AnnotationObject object);
void document_remove_object(AnnotationDocument& document, ObjectId id);
void document_clear(AnnotationDocument& document);
// Removes the crop mask without a step and strips every crop-mask change out of both stacks
// (batches left empty go too), so no undo brings back a mask of an area that is gone.
void document_drop_crop_mask(AnnotationDocument& document);
void document_set_crop_mask(AnnotationDocument& document, std::optional<LassoMask> mask);
std::vector<ObjectId> document_duplicate_objects(AnnotationDocument& document, const std::vector<ObjectId>& ids,
                                                 const GroupPath& scope);
void document_arrange_objects(AnnotationDocument& document, const std::vector<ObjectId>& ids, bool to_front);
AnnotationDocument document_content_copy(const AnnotationDocument& document);
bool document_content_equals(const AnnotationDocument& a, const AnnotationDocument& b);
DocumentHistoryState clone_document_history_state(const DocumentHistoryState& state);

}  // namespace brivanta::annotation
