/*
 * Runs group and pin edits through apply_pin_group_edit against a stored workspace and reads each
 * outcome from the returned PinWorkspace or from the Chinese text of its error. Each test has its
 * own WorkspaceFixture and applies its edits in sequence to one root, so later checks rest on what
 * earlier edits left behind. Pins enter through register_pin_record, receive pixels and placement
 * from publish_pin_bitmap_snapshot, and are then moved, closed or reopened by id.
 */
#include <gtest/gtest.h>

#include "pin/workspace/group_edits.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

using testing::WorkspaceFixture;

// Success gives an empty string, so a comparison with an expected message also fails when an edit
// that must be refused goes through.
std::string message_of(const core::Result<PinWorkspace>& result) { return result ? "" : result.error().message().zh; }

TEST(PinGroupEdits, GroupsFollowTheirRules) {
    WorkspaceFixture fixture;
    auto created = apply_pin_group_edit(fixture.root, CreateGroup{"  Work  "});
    ASSERT_TRUE(created);
    const std::string work = created->groups.back().id;
    // Spaces around the name are trimmed before it is stored, and the new group becomes current at
    // once.
    EXPECT_EQ(created->groups.back().name, "Work");
    EXPECT_EQ(created->current_group, work);

    EXPECT_EQ(message_of(apply_pin_group_edit(fixture.root, CreateGroup{"   "})), "名称不能为空或包含控制字符，且不能过长");
    EXPECT_EQ(message_of(apply_pin_group_edit(fixture.root, CreateGroup{"a\tb"})), "名称不能为空或包含控制字符，且不能过长");
    // Two groups exist, "0" and the new one. This list also has two entries, so a check of its
    // length alone would accept it, although it repeats one group and leaves out the other.
    EXPECT_EQ(message_of(apply_pin_group_edit(fixture.root, ReorderGroups{{work, work}})),
              "分组排序必须包含每个现有分组且不能重复");
    EXPECT_EQ(message_of(apply_pin_group_edit(fixture.root, DeleteGroup{"0"})), "默认分组不能删除");
    ASSERT_TRUE(apply_pin_group_edit(fixture.root, ReorderGroups{{work, "0"}}));

    // A group holding a closed pin cannot go; once the pin moves out, it can, and "0" is current.
    auto registered = register_pin_record(fixture.root, {}, testing::placement_at(0), WindowSizing::general);
    ASSERT_TRUE(registered);
    const std::string id = registered->record.id;
    // No group was named when the pin was registered; the refusal below shows that it landed in
    // the new group, which CreateGroup had made current.
    ASSERT_TRUE(publish_pin_bitmap_snapshot(fixture.root, id, testing::solid_image(2, 2, 1),
                                            {.state = {}, .placement = testing::placement_at(0), .closed = true}));
    EXPECT_EQ(message_of(apply_pin_group_edit(fixture.root, DeleteGroup{work})), "请先移走分组内的贴图（包括已关闭贴图）");
    ASSERT_TRUE(apply_pin_group_edit(fixture.root, MovePin{id, "0"}));
    auto deleted = apply_pin_group_edit(fixture.root, DeleteGroup{work});
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->current_group, "0");
    EXPECT_EQ(deleted->groups.size(), 1U);
}

TEST(PinGroupEdits, AnEditAlreadyInEffectSavesNothing) {
    WorkspaceFixture fixture;
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        auto registered = register_pin_record(fixture.root, {}, testing::placement_at(i), WindowSizing::general);
        ASSERT_TRUE(registered);
        ASSERT_TRUE(publish_pin_bitmap_snapshot(fixture.root, registered->record.id, testing::solid_image(2, 2, 1),
                                                {.state = {}, .placement = testing::placement_at(i)}));
        ids.push_back(registered->record.id);
    }
    auto closed = apply_pin_group_edit(fixture.root, ClosePin{ids[0]});
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->pins.back().id, ids[0]);  // moved to the end
    EXPECT_TRUE(closed->pins.back().closed());
    // Taken after the first close, so an equal number after the second one shows that nothing was
    // saved.
    const auto revision = closed->revision;
    auto again = apply_pin_group_edit(fixture.root, ClosePin{ids[0]});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->revision, revision);
    // Reopening goes through the lease that a claim hands out, not through a group edit, so the
    // claim has to come first.
    auto claimed = claim_pin_record(fixture.root, ids[0]);
    ASSERT_TRUE(claimed);
    ASSERT_TRUE(reopen_leased_pin_record(claimed->lease));
    auto reopened = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->revision, revision + 2);  // the claim's control number, then the reopen
    EXPECT_EQ(reopened->pins.back().id, ids[0]);  // keeps its place
    EXPECT_EQ(message_of(apply_pin_group_edit(fixture.root, SetPinTitle{"pin-00000000000000000000000000000000-00000000-0000000000000009", "x"})),
              "贴图记录不存在");
}

}  // namespace
}  // namespace brivanta::pin
