/*
 * Runs edits on small documents and compares entries, ids and the undo and redo stacks afterwards.
 * An edit that changes something records a command on the undo stack; undo applies it backward and
 * makes it available to redo. Object and group ids come from two separate clocks, both giving 1
 * first, so the literal ids in the tests depend on the order of the calls before them. The last
 * tests check the rules for group paths, partly on bare entries without a document.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/history.hpp"
#include "annotation/object_groups.hpp"

namespace brivanta::annotation {
namespace {

// Building the same x twice gives equal content, which the tests for unchanged edits and merged
// steps rely on.
AnnotationObject rectangle(float x) {
    AnnotationObject object = new_annotation_object(Tool::Rectangle, {x, 0}, {});
    object.points.push_back({x + 10, 10});
    return object;
}

// Three points and an empty triangle list are enough, because the tests set, drop and restore the
// mask without drawing it.
LassoMask square_mask() {
    auto points = std::make_shared<std::vector<Point>>(std::vector<Point>{{0, 0}, {5, 0}, {5, 5}});
    return {points, std::make_shared<std::vector<std::array<Point, 3>>>(), {0, 0, 5, 5}};
}

std::vector<ObjectId> ids_of(const AnnotationDocument& document) {
    std::vector<ObjectId> ids;
    for (const auto& entry : document.entries) ids.push_back(entry.id);
    return ids;
}

TEST(AnnotationDocument, IdsAreNeverReused) {
    AnnotationDocument document;
    EXPECT_EQ(document_insert_object(document, rectangle(0)), 1u);
    // Ids 1 to 5 are now used; clearing empties the entries but leaves the clock, so the next id
    // is 6.
    for (int i = 0; i < 4; ++i) document_insert_object(document, rectangle(0));
    document_clear(document);
    EXPECT_TRUE(document.entries.empty());
    EXPECT_EQ(document_insert_object(document, rectangle(0)), 6u);
}

TEST(AnnotationDocument, UnchangedEditsRecordNothing) {
    AnnotationDocument document;
    EXPECT_TRUE(document_insert_objects(document, {}).empty());
    EXPECT_TRUE(document.undo_stack.empty());

    const ObjectId id = document_insert_object(document, rectangle(0));
    document_set_crop_mask(document, square_mask());
    // Undoing the mask leaves one step on each stack. The three calls that follow change nothing,
    // and a recorded step would show up twice: as a longer undo stack and as a dropped redo stack.
    ASSERT_TRUE(document_undo(document));
    ASSERT_EQ(document.redo_stack.size(), 1u);
    document_replace_object(document, id, rectangle(0));
    document_set_crop_mask(document, std::nullopt);
    document_remove_object(document, 999);
    EXPECT_EQ(document.undo_stack.size(), 1u);
    EXPECT_EQ(document.redo_stack.size(), 1u);

    AnnotationDocument empty;
    document_clear(empty);
    EXPECT_TRUE(empty.undo_stack.empty());
}

TEST(AnnotationDocument, ClearIsOneUndoableStep) {
    AnnotationDocument document;
    document_insert_objects(document, {rectangle(0), rectangle(20)});
    document_set_crop_mask(document, square_mask());
    // Comparing against this copy shows that a single undo brings back the mask as well as both
    // objects, with their old ids.
    const auto before = document_content_copy(document);
    document_clear(document);
    EXPECT_TRUE(document.entries.empty());
    EXPECT_FALSE(document.crop_mask);
    ASSERT_TRUE(document_undo(document));
    EXPECT_TRUE(document_content_equals(document, before));
    EXPECT_EQ(ids_of(document), (std::vector<ObjectId>{1, 2}));
}

TEST(AnnotationDocument, ApplyChangesRemovalWinsOverReplacement) {
    AnnotationDocument document;
    document_insert_objects(document, {rectangle(0), rectangle(20), rectangle(40)});
    // Object 2 is both replaced and removed, and its replacement leaves no command behind. The
    // returned ids are those of the inserted objects alone.
    const auto ids = document_apply_object_changes(document, {{2, rectangle(99)}, {1, rectangle(5)}}, {2},
                                                   {rectangle(60)});
    EXPECT_EQ(ids, (std::vector<ObjectId>{4}));
    EXPECT_EQ(ids_of(document), (std::vector<ObjectId>{1, 3, 4}));
    const auto& batch = std::get<BatchCommand>(document.undo_stack.back().kind);
    ASSERT_EQ(batch.commands.size(), 3u);  // replace 1, remove 2, insert 4
    EXPECT_TRUE(std::holds_alternative<ReplaceCommand>(batch.commands[0].kind));
    EXPECT_EQ(document.entries[0].object.points[0].x, 5);
}

TEST(AnnotationDocument, ArrangeKeepsRelativeOrder) {
    AnnotationDocument document;
    document_insert_objects(document, {rectangle(0), rectangle(1), rectangle(2), rectangle(3)});
    document_arrange_objects(document, {3, 4}, true);
    EXPECT_EQ(document.undo_stack.size(), 1u);  // already on top: nothing recorded
    // The order of the ids passed in does not matter: 1 lay below 3 before, so it stays below,
    // giving 2, 4, 1, 3. Sending 3 and 4 to the bottom next gives 4, 3, 2, 1, since 4 then comes
    // first in the list.
    document_arrange_objects(document, {3, 1}, true);
    EXPECT_EQ(ids_of(document), (std::vector<ObjectId>{2, 4, 1, 3}));
    document_arrange_objects(document, {3, 4}, false);
    EXPECT_EQ(ids_of(document), (std::vector<ObjectId>{4, 3, 2, 1}));
    ASSERT_TRUE(document_undo(document));
    // Two undos are enough to restore the first order, as the call that changed nothing left no
    // step.
    ASSERT_TRUE(document_undo(document));
    EXPECT_EQ(ids_of(document), (std::vector<ObjectId>{1, 2, 3, 4}));
}

TEST(AnnotationDocument, DuplicateMapsGroupsAndRespectsClocks) {
    AnnotationDocument document;
    document_insert_objects(document, {rectangle(0), rectangle(20), rectangle(40)});
    ASSERT_TRUE(document_group_objects(document, {1, 2}, {}, true));
    // Both sources share group 1, so their copies share one new group, 2, instead of joining the
    // old one. Copies are shifted by 12 on both axes, here from (0, 0) to (12, 12).
    const auto copies = document_duplicate_objects(document, {1, 2}, {});
    ASSERT_EQ(copies, (std::vector<ObjectId>{4, 5}));
    EXPECT_EQ(document.entries[3].group, std::optional<GroupId>{2});
    EXPECT_EQ(document.entries[4].group, std::optional<GroupId>{2});
    EXPECT_EQ(document.entries[3].object.points[0].x, 12);
    EXPECT_EQ(document.entries[3].object.points[0].y, 12);

    // Inside the entered group the copies stay in it.
    const auto inner = document_duplicate_objects(document, {1}, {1});
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(document.entries.back().group, std::optional<GroupId>{1});

    AnnotationDocument full;
    document_insert_object(full, rectangle(0));
    // With the clock at its maximum no new id can be given, so the whole call does nothing rather
    // than reuse one.
    full.id_clock = kMaxClock;
    EXPECT_TRUE(document_duplicate_objects(full, {1}, {}).empty());
    EXPECT_EQ(full.entries.size(), 1u);
}

TEST(History, KeepsTheNewest128Steps) {
    AnnotationDocument document;
    // 130 inserts pass the cap by two. The two oldest steps are dropped, so their objects can no
    // longer be undone and remain after 128 undos.
    for (int i = 0; i < 130; ++i) document_insert_object(document, rectangle(static_cast<float>(i)));
    EXPECT_EQ(document.undo_stack.size(), 128u);
    int undone = 0;
    while (document_undo(document)) ++undone;
    EXPECT_EQ(undone, 128);
    EXPECT_EQ(document.entries.size(), 2u);
    // An undo with nothing to undo must not look like a change, so the stamp stays put.
    const auto stamp = document.change_stamp;
    EXPECT_FALSE(document_undo(document));
    EXPECT_EQ(document.change_stamp, stamp);
}

TEST(History, UndoRedoCounters) {
    AnnotationDocument document;
    document_insert_object(document, rectangle(0));
    const auto revision = document.revision;
    const auto stamp = document.change_stamp;
    const auto content = document_content_copy(document);
    ASSERT_TRUE(document_undo(document));
    document_redo(document);
    EXPECT_TRUE(document_content_equals(document, content));
    // The revision goes with the content and returns to its old value, while the change stamp
    // counts the undo and the redo and so rises by 2. Use the stamp to detect activity and the
    // revision to detect different content.
    EXPECT_EQ(document.revision, revision);
    EXPECT_EQ(document.change_stamp, stamp + 2);

    ASSERT_TRUE(document_undo(document));
    // A new edit after an undo discards the steps that could have been redone.
    document_insert_object(document, rectangle(5));
    EXPECT_TRUE(document.redo_stack.empty());
}

TEST(History, KeyedEditsMergeIntoOneStep) {
    AnnotationDocument document;
    document_insert_objects(document, {rectangle(0), rectangle(20)});
    const auto original = document_content_copy(document);
    // The insert is step one. Five edits of object 1 and one of object 2 share this key and form
    // step two, so one undo restores both objects.
    const HistoryMergeKey key = std::uint64_t{7};
    for (int i = 1; i <= 5; ++i) {
        auto changed = rectangle(0);
        changed.style.width = static_cast<float>(i);
        document_replace_objects(document, {{1, changed}}, key);
    }
    auto second = rectangle(20);
    second.style.width = 9;
    document_replace_objects(document, {{2, second}}, key);
    EXPECT_EQ(document.undo_stack.size(), 2u);
    ASSERT_TRUE(document_undo(document));
    EXPECT_TRUE(document_content_equals(document, original));

    // Dragging back to where it began leaves no step at all.
    document_redo(document);
    // This leaves the insert as the one undoable step. The first keyed edit below adds a second,
    // and the next one returns to the starting content, which removes it again.
    document_undo(document);
    auto moved = rectangle(0);
    moved.style.width = 2;
    document_replace_objects(document, {{1, moved}}, key);
    document_replace_objects(document, {{1, rectangle(0)}}, key);
    EXPECT_EQ(document.undo_stack.size(), 1u);

    // Another step in between starts a new step.
    document_replace_objects(document, {{1, moved}}, key);
    document_insert_object(document, rectangle(40));
    document_replace_objects(document, {{1, rectangle(0)}}, key);
    // The insert breaks the run although the key is the same: first insert, move, second insert
    // and move back make four.
    EXPECT_EQ(document.undo_stack.size(), 4u);
}

TEST(History, OrderAndBatchesApplyBothWays) {
    AnnotationDocument document;
    document_insert_objects(document, {rectangle(0), rectangle(1), rectangle(2)});
    const HistoryCommand order{OrderCommand{{1, 2, 3}, {3, 1, 2}}};
    // Applying a command directly does not record it, which is why a single undo below takes back
    // the insert and empties the document.
    document_apply_command(document, order, Direction::forward);
    EXPECT_EQ(ids_of(document), (std::vector<ObjectId>{3, 1, 2}));
    document_apply_command(document, order, Direction::backward);
    EXPECT_EQ(ids_of(document), (std::vector<ObjectId>{1, 2, 3}));
    EXPECT_TRUE(history_command_equals(order, order));
    ASSERT_TRUE(document_undo(document));
    EXPECT_TRUE(document.entries.empty());
}

// Turns each path into one entry and returns the error message, or an empty string when the
// structure is accepted. The default clock of 100 keeps the small ids used here in range.
std::string group_error(const std::vector<std::vector<GroupId>>& paths, std::uint64_t clock = 100) {
    std::vector<DocumentEntry> entries;
    for (const auto& path : paths) {
        DocumentEntry entry;
        const auto membership = path_to_membership(path);
        entry.group = membership.group;
        entry.nested_groups = membership.nested_groups;
        entries.push_back(entry);
    }
    auto result = check_group_structure(entries, clock);
    return std::holds_alternative<std::string>(result) ? std::get<std::string>(result) : "";
}

TEST(ObjectGroups, PathAndTreeChecks) {
    std::vector<GroupId> sixteen(16);
    for (std::size_t i = 0; i < 16; ++i) sixteen[i] = i + 1;
    auto seventeen = sixteen;
    seventeen.push_back(17);
    EXPECT_EQ(group_error({sixteen}), "");
    EXPECT_EQ(group_error({seventeen}), "组合层级超过16层");
    EXPECT_EQ(check_group_path({std::nullopt, {1}}, 5), "组合内链缺少最外层组号");
    // Ids run from 1 up to the clock, so 0 and, with clock 1, the id 2 fail with the same message.
    EXPECT_EQ(group_error({{1, 0}}), "组合路径组号超出分配时钟");
    EXPECT_EQ(group_error({{1, 2}}, 1), "组合路径组号超出分配时钟");
    EXPECT_EQ(group_error({{1, 2, 1}}), "组合路径包含循环或重复组号");
    // Group 2 cannot sit under both 1 and 3. Objects at different depths of one branch, as in the
    // next case, are fine.
    EXPECT_EQ(group_error({{1, 2}, {3, 2}}), "同一组合在当前文档具有多个祖先或父组");
    EXPECT_EQ(group_error({{1}, {1, 2}}), "");
}

TEST(ObjectGroups, ResolvesScopes) {
    std::vector<DocumentEntry> entries(1);
    entries[0].group = 1;
    entries[0].nested_groups = {2};
    // The scope is cut back to the part that an entry still bears out: 1, 2 exists and 3 does not.
    // Without entries nothing is left.
    EXPECT_EQ(resolve_group_scope(entries, {1, 2, 3}), (GroupPath{1, 2}));
    EXPECT_EQ(resolve_group_scope({}, {1, 2, 3}), GroupPath{});
    GroupPath deep(20, 1);
    std::vector<DocumentEntry> deep_entries(1);
    deep_entries[0].group = 1;
    deep_entries[0].nested_groups = GroupPath(19, 1);
    // A match 20 levels long is still cut to the depth limit of 16.
    EXPECT_EQ(resolve_group_scope(deep_entries, deep).size(), 16u);
}

TEST(ObjectGroups, GroupingAndUngrouping) {
    AnnotationDocument document;
    document_insert_objects(document, {rectangle(0), rectangle(1), rectangle(2), rectangle(3)});
    EXPECT_FALSE(document_group_objects(document, {1}, {}, true));  // one unit
    ASSERT_TRUE(document_group_objects(document, {1, 2}, {}, true));
    // An object and an existing group make a new outer group with the old one nested inside.
    ASSERT_TRUE(document_group_objects(document, {1, 3}, {}, true));
    // Paths start at the outermost group. The new group took id 2, so the older group 1 comes
    // second.
    EXPECT_EQ(entry_group_path(document.entries[0]), (GroupPath{2, 1}));
    EXPECT_EQ(entry_group_path(document.entries[2]), (GroupPath{2}));
    EXPECT_TRUE(std::holds_alternative<NestedGroupsCommand>(document.undo_stack.back().kind));

    // Inside the entered group, grouping makes a sub-group.
    ASSERT_TRUE(document_group_objects(document, {3, 1}, {2}, true));
    EXPECT_EQ(entry_group_path(document.entries[2]), (GroupPath{2, 3}));

    // Ungrouping at the top level dissolves only the outer level.
    ASSERT_TRUE(document_group_objects(document, {1}, {}, false));
    // Object 1 had the path 2, 3, 1; losing the outer 2 leaves 3, 1. Object 4 belongs to no group,
    // so ungrouping it fails.
    EXPECT_EQ(entry_group_path(document.entries[0]), (GroupPath{3, 1}));
    EXPECT_FALSE(document_group_objects(document, {4}, {}, false));

    // A path already 16 deep refuses grouping.
    AnnotationDocument deep;
    document_insert_objects(deep, {rectangle(0), rectangle(1)});
    deep.group_clock = 16;
    deep.entries[0].group = 1;
    deep.entries[0].nested_groups = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_FALSE(document_group_objects(deep, {1, 2}, {}, true));
    // The refusal must leave no trace: the insert stays the sole step and no group id is used up.
    EXPECT_TRUE(deep.undo_stack.size() == 1 && deep.group_clock == 16);
}

TEST(ObjectGroups, MarqueeSelection) {
    DocumentEntry entry;
    entry.object = rectangle(0);  // (0, 0) to (10, 10)
    EXPECT_TRUE(marquee_hits_object(entry, {}, {10, 5, 20, 20}));  // touches the right edge
    EXPECT_FALSE(marquee_hits_object(entry, {}, {10.5F, 5, 20, 20}));
    EXPECT_FALSE(marquee_hits_object(entry, {1}, {0, 0, 20, 20}));  // outside the entered group
    // A watermark is left out of marquee selection even when the marquee covers its points.
    entry.object.tool = Tool::Watermark;
    EXPECT_FALSE(marquee_hits_object(entry, {}, {0, 0, 20, 20}));
}

}  // namespace
}  // namespace brivanta::annotation
