/*
 * Checks the read side of the pin workspace against real folders: how a root path becomes a scope
 * hash, which pins the restore and openable lists return, and which names the interface shows. The
 * list tests register a pin first and then publish a snapshot for it, because the lists depend on
 * both steps. The lease from registration marks a pin as in use until it is released.
 */
#include <gtest/gtest.h>

#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

using testing::WorkspaceFixture;

TEST(PinWorkspaceScope, SpellingsOfOneFolderShareAScope) {
    const auto plain = pin_workspace_scope_hash("/data/Lumetra");
    EXPECT_EQ(pin_workspace_scope_hash("/data/Lumetra/"), plain);
    EXPECT_EQ(pin_workspace_scope_hash("/data/Lumetra//"), plain);
    EXPECT_NE(pin_workspace_scope_hash("/data/lumetra"), plain);
    // The hashed text has backslashes for slashes and no trailing separator, while letter case is
    // kept, so "/data/lumetra" is another scope.
    EXPECT_EQ(plain, fnv1a_hash_nonzero("\\data\\Lumetra"));
    EXPECT_NE(fnv1a_hash_nonzero(""), 0U);
}

TEST(PinWorkspaceLists, RestoreListsSkipPinsInUseAndUnfinishedOnes) {
    WorkspaceFixture fixture;
    const SnapshotUpdate open{.state = {}, .placement = testing::placement_at(0)};
    SnapshotUpdate closing = open;
    closing.closed = true;
    std::vector<std::string> ids;
    std::optional<RegisteredPin> held;
    for (int i = 0; i < 4; ++i) {
        auto registered = register_pin_record(fixture.root, {}, testing::placement_at(i), WindowSizing::general);
        ASSERT_TRUE(registered);
        ids.push_back(registered->record.id);
        // Pins 0 and 1 are published as closed, 2 and 3 as still open, so each list has its own
        // candidates.
        ASSERT_TRUE(publish_pin_bitmap_snapshot(fixture.root, ids.back(), testing::solid_image(2, 2, 1), i < 2 ? closing : open));
        if (i == 1) {
            held = std::move(*registered);  // its window is still open
        } else {
            // Without this release the pin would still count as held by a window and drop out of
            // the lists below.
            release_pin_lease(std::move(registered->lease));
        }
    }
    auto closed = list_restorable_closed_pins(fixture.root);
    ASSERT_TRUE(closed);
    ASSERT_EQ(closed->size(), 1U);
    // Pin 1 is closed too, but its lease is alive in `held`, so pin 0 is the only one left.
    EXPECT_EQ(closed->at(0).id, ids[0]);
    auto startup = list_startup_restore_pins(fixture.root);
    ASSERT_TRUE(startup);
    ASSERT_EQ(startup->size(), 2U);
    EXPECT_EQ(startup->at(0).id, ids[2]);
    EXPECT_EQ(startup->at(1).id, ids[3]);

    // Openable: no window holds it and its files are there.
    std::vector<PinFileRow> rows;
    for (const auto& id : ids) rows.push_back({id, load_workspace_pin_record(fixture.root, id)->image_file, std::nullopt});
    std::filesystem::remove(load_workspace_pin_snapshot_path(fixture.root, ids[2]).value());
    rows[3].original_file = "20200101-000000.original.png";
    // Pin 1 is held, pin 2 has lost its image and pin 3 names an original that does not exist,
    // which leaves pin 0.
    EXPECT_EQ(list_openable_pins(fixture.root, rows), (std::set<std::string>{ids[0]}));
    EXPECT_EQ(load_workspace_pin_record(fixture.root, "pin-none").error().message().zh, "静置专项工作区记录丢失");
}

TEST(PinWorkspaceLists, SelfTestLookupsNameTheUnfinishedSnapshot) {
    WorkspaceFixture fixture;
    auto registered = register_pin_record(fixture.root, {}, testing::placement_at(0), WindowSizing::general);
    ASSERT_TRUE(registered);
    const std::string id = registered->record.id;
    // Registration alone creates the record without an image, so the lookup fails with its own
    // message until a snapshot is published.
    EXPECT_EQ(load_workspace_pin_snapshot_path(fixture.root, id).error().message().zh, "静置专项快照未提交");
    const SnapshotUpdate update{.state = {}, .placement = testing::placement_at(0)};
    const auto published = publish_pin_bitmap_snapshot(fixture.root, id, testing::solid_image(2, 2, 1), update);
    ASSERT_TRUE(published);
    EXPECT_EQ(load_workspace_pin_snapshot_path(fixture.root, id).value(), fixture.root / "pins" / published->image_file);
}

TEST(PinWorkspaceNames, DefaultsShowInTheInterfaceLanguage) {
    EXPECT_EQ(pin_group_display_name({"0", "默认"}), "默认");
    EXPECT_EQ(pin_group_display_name({"0", "Work"}), "Work");
    EXPECT_EQ(pin_display_title(""), "未命名贴图");
    EXPECT_EQ(pin_display_title("notes"), "notes");
}

}  // namespace
}  // namespace brivanta::pin
