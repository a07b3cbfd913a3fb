/*
 * Exercises the stored pin workspace end to end: creating its tables, importing a
 * `workspace.json`, saving changes, counting revisions and sharing one folder between processes.
 * Each test works in its own fixture folder and goes through the public functions, then reads the
 * result back by SQL or by loading the workspace again. The revision is the shared thread: a
 * change that is stored moves it by one, so the tests use it to tell a real write from a skipped
 * one. Forked children report through their exit codes, which the parent checks.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "pin/workspace/library_database.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/pin_tables.hpp"
#include "pin/workspace/record_updates.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_commit.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

using testing::fork_child;
using testing::wait_child;
using testing::WorkspaceFixture;

// Opens a connection of its own, so it sees only what other connections have committed. The checks
// are EXPECT because ASSERT needs a function that returns void. Just the first column of the first
// row is read, so the query should yield a single integer.
std::int64_t query_int(const std::filesystem::path& root, std::string_view sql) {
    auto database = LibraryDatabase::open(root);
    EXPECT_TRUE(database);
    auto statement = database->prepare(sql);
    EXPECT_TRUE(statement) << statement.error().message().zh;
    auto row = statement->step();
    EXPECT_TRUE(row && *row);
    return statement->column_int(0);
}

// A failed ASSERT here returns from this helper only; the calling test is marked as failed but
// keeps running.
void execute(const std::filesystem::path& root, std::string_view sql) {
    auto database = LibraryDatabase::open(root);
    ASSERT_TRUE(database);
    auto done = database->execute(sql);
    ASSERT_TRUE(done) << done.error().message().zh;
}

void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

constexpr std::string_view kLegacyPinId = "pin-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000001";
constexpr std::string_view kLegacyGroupId = "group-0000000000000000188a1b2c3d4e5f60-00001234-0000000000000002";

// Builds the same workspace for each `version`, so a difference in outcome comes from the version
// number alone. The group carries an unknown key, "extra", which the import has to tolerate, and
// the pin state has no drop shadow entry, which exercises the default for an absent field.
std::string legacy_workspace_json(std::uint32_t version) {
    return "{\"version\":" + std::to_string(version) + ",\"groups\":[{\"id\":\"0\",\"name\":\"默认\"},{\"id\":\"" +
           std::string(kLegacyGroupId) + "\",\"name\":\"Work\",\"extra\":1}],\"currentGroup\":\"" +
           std::string(kLegacyGroupId) +
           "\",\"restoreOnStartup\":false,\"pins\":[{\"id\":\"" + std::string(kLegacyPinId) + "\",\"groupId\":\"" +
           std::string(kLegacyGroupId) +
           "\",\"title\":\"notes\",\"status\":\"closed\",\"hidden\":false,\"placement\":{\"x\":-5,\"y\":7,"
           "\"width\":320,\"height\":240},\"state\":{\"zoom\":1.5,\"opacity\":200,\"locked\":true,\"topmost\":false,"
           "\"thumbnail\":false,\"normalZoom\":1,\"turns\":1,\"flipX\":false,\"flipY\":true,\"grayscale\":false,"
           "\"invert\":false,\"brightness\":-20},\"imageFile\":\"20250102-030405.png\",\"updatedMs\":1700000000000}],"
           "\"revision\":41}";
}

TEST(PinTables, AnEmptyFolderGetsTheDefaultWorkspaceOnce) {
    WorkspaceFixture fixture;
    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(workspace) << workspace.error().message().zh;
    // The first open both creates the tables and fills them, so a caller needs no separate setup
    // step.
    EXPECT_EQ(*workspace, default_pin_workspace());
    EXPECT_EQ(query_int(fixture.root, "SELECT schema_version FROM pin_meta"), 1);
    EXPECT_EQ(query_int(fixture.root, "SELECT layout_version FROM pin_meta"), 2);
    // The import flag is set even though there was no file to import.
    EXPECT_EQ(query_int(fixture.root, "SELECT legacy_imported FROM pin_meta"), 1);
    // Counts schema entries of every kind, so an index whose name starts with `pin_` would add to
    // the six just as a table does. Adding either one means changing this number.
    EXPECT_EQ(query_int(fixture.root, "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'pin_%'"), 6);
    // SQLite keeps this setting per connection, not in the database file, so the 1 shows that
    // `LibraryDatabase::open` turns it on.
    EXPECT_EQ(query_int(fixture.root, "PRAGMA foreign_keys"), 1);
}

TEST(PinTables, ALegacyWorkspaceFileImportsAndStays) {
    for (const std::uint32_t version : {1U, 2U}) {
        SCOPED_TRACE(version);
        WorkspaceFixture fixture;
        write_file(fixture.root / "workspace.json", legacy_workspace_json(version));
        auto workspace = open_and_load_pin_workspace(fixture.root);
        ASSERT_TRUE(workspace) << workspace.error().message().zh;
        // The revision continues from the file's 41; the import itself does not count as a change.
        EXPECT_EQ(workspace->revision, 41U);
        EXPECT_EQ(workspace->current_group, kLegacyGroupId);
        EXPECT_FALSE(workspace->restore_on_startup);
        ASSERT_EQ(workspace->pins.size(), 1U);
        const PinRecord& pin = workspace->pins[0];
        EXPECT_EQ(pin.title, "notes");
        EXPECT_TRUE(pin.closed());
        EXPECT_TRUE(pin.state.show_drop_shadow);  // absent: shown
        EXPECT_EQ(pin.state.brightness, -20);
        EXPECT_EQ(pin.placement.x, -5);
        EXPECT_EQ(pin.image_file, "20250102-030405.png");
        EXPECT_TRUE(std::filesystem::exists(fixture.root / "workspace.json"));
    }
}

TEST(PinTables, ARefusedLegacyFileLeavesNoTables) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The second text is 512 × 1024 + 1 = 524,289 spaces. It is not valid JSON either, so the size
    // message shows that the limit is reported ahead of any parse error.
    const Case cases[] = {
        {"version 3", legacy_workspace_json(3), "不支持的贴图工作区版本，已保留原文件"},
        {"one byte too large", std::string(524'289, ' '), "贴图工作区清单超过大小限制"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceFixture fixture;
        write_file(fixture.root / "workspace.json", c.text);
        auto workspace = open_and_load_pin_workspace(fixture.root);
        ASSERT_FALSE(workspace);
        EXPECT_EQ(workspace.error().message().zh, c.message);
        // A refused import must leave no half-made schema behind, or a later open could take the
        // empty tables for a finished workspace.
        EXPECT_EQ(query_int(fixture.root, "SELECT count(*) FROM sqlite_schema WHERE name LIKE 'pin_%'"), 0);
        EXPECT_TRUE(std::filesystem::exists(fixture.root / "workspace.json"));
    }
}

TEST(PinTables, ANewerSchemaIsRefusedAndKept) {
    WorkspaceFixture fixture;
    ASSERT_TRUE(open_and_load_pin_workspace(fixture.root));
    // Raises the stored version by one past what the first open wrote, as a newer program would.
    execute(fixture.root, "UPDATE pin_meta SET schema_version=2");
    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_FALSE(workspace);
    EXPECT_EQ(workspace.error().message().zh, "不支持的贴图数据库版本，已保留原数据库");
    // The refusal must come before any write, so the version is still 2 afterwards.
    EXPECT_EQ(query_int(fixture.root, "SELECT schema_version FROM pin_meta"), 2);
}

TEST(PinTables, RacingProcessesCreateTheTablesOnce) {
    WorkspaceFixture fixture;
    write_file(fixture.root / "workspace.json", legacy_workspace_json(2));
    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
        // Each child returns 0 whether it created the tables or found them made by another; losing
        // the race is not an error.
        children.push_back(fork_child([&] {
            auto database = create_pin_schema(fixture.root);
            return database ? 0 : 1;
        }));
    }
    for (const pid_t child : children) EXPECT_EQ(wait_child(child), 0);
    EXPECT_EQ(query_int(fixture.root, "SELECT count(*) FROM pin_meta"), 1);
    // The legacy file holds one pin and two groups, so larger counts would mean that it was
    // imported more than once.
    EXPECT_EQ(query_int(fixture.root, "SELECT count(*) FROM pin_items"), 1);
    EXPECT_EQ(query_int(fixture.root, "SELECT count(*) FROM pin_groups"), 2);
}

TEST(PinTables, ForeignKeysHoldTheRowsTogether) {
    WorkspaceFixture fixture;
    write_file(fixture.root / "workspace.json", legacy_workspace_json(2));
    ASSERT_TRUE(open_and_load_pin_workspace(fixture.root));
    auto database = LibraryDatabase::open(fixture.root);
    ASSERT_TRUE(database);
    // The group does not exist, so the insert has to fail on the foreign key.
    EXPECT_FALSE(database->execute("INSERT INTO pin_items VALUES('x', 9, 'no-such-group', 'active', '{}', 0, 0, NULL)"));
    // Only the items are deleted here; their document rows have to go with them through the
    // foreign key.
    ASSERT_TRUE(database->execute("DELETE FROM pin_items"));
    EXPECT_EQ(query_int(fixture.root, "SELECT count(*) FROM pin_documents"), 0);
}

// Counts row updates of the pin tables, so a test can see which rows a save touched.
void install_update_counters(const std::filesystem::path& root) {
    // Call this after the tables exist, since a trigger needs its table, and after the setup
    // writes, so that the counts start at zero.
    execute(root, "CREATE TABLE IF NOT EXISTS touched(name TEXT PRIMARY KEY, count INTEGER NOT NULL)");
    for (const char* table : {"pin_items", "pin_documents", "pin_groups", "pin_meta"}) {
        execute(root, std::string("INSERT INTO touched VALUES('") + table + "', 0)");
        // The trigger fires once per updated row, even if the new values equal the old ones, so a
        // needless rewrite shows up. Inserts and deletes are not counted.
        execute(root, std::string("CREATE TRIGGER count_") + table + " AFTER UPDATE ON " + table +
                          " BEGIN UPDATE touched SET count = count + 1 WHERE name = '" + table + "'; END");
    }
}

// The counters are never reset, so the value is the total since `install_update_counters` ran.
std::int64_t touched(const std::filesystem::path& root, std::string_view table) {
    return query_int(root, "SELECT count FROM touched WHERE name = '" + std::string(table) + "'");
}

TEST(PinWorkspaceSave, WritesOnlyTheRowsThatChanged) {
    WorkspaceFixture fixture;
    std::vector<RegisteredPin> pins;
    for (int i = 0; i < 3; ++i) {
        auto registered = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(i * 10),
                                              WindowSizing::general);
        ASSERT_TRUE(registered) << registered.error().message().zh;
        pins.push_back(std::move(*registered));
    }
    install_update_counters(fixture.root);
    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(workspace);
    const std::uint64_t before = workspace->revision;

    // The same workspace again: only the revision moves.
    ASSERT_TRUE(commit_pin_workspace(fixture.root, *workspace));
    EXPECT_EQ(touched(fixture.root, "pin_items"), 0);
    EXPECT_EQ(touched(fixture.root, "pin_documents"), 0);
    EXPECT_EQ(touched(fixture.root, "pin_groups"), 0);
    // `commit_pin_workspace` moves the revision even when the content is equal, unlike the
    // interactive save, which skips an unchanged state.
    EXPECT_EQ(touched(fixture.root, "pin_meta"), 1);

    // One title: one item row.
    workspace->pins[1].title = "renamed";
    ASSERT_TRUE(commit_pin_workspace(fixture.root, *workspace));
    EXPECT_EQ(touched(fixture.root, "pin_items"), 1);
    EXPECT_EQ(touched(fixture.root, "pin_documents"), 0);

    // A new order changes positions only.
    std::swap(workspace->pins[0], workspace->pins[2]);
    ASSERT_TRUE(commit_pin_workspace(fixture.root, *workspace));
    // The title change gave 1, and swapping the first and last of three pins rewrites two
    // positions: 1 + 2 = 3. The middle pin keeps its place and its row.
    EXPECT_EQ(touched(fixture.root, "pin_items"), 3);
    auto reloaded = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(reloaded->pins, workspace->pins);
    // Three commits were made, the unchanged one included.
    EXPECT_EQ(reloaded->revision, before + 3);
}

TEST(PinWorkspaceSave, EachChangeAddsOneToTheRevision) {
    WorkspaceFixture fixture;
    auto registered = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(0),
                                          WindowSizing::general);
    ASSERT_TRUE(registered);
    const auto revision = [&] { return open_and_load_pin_workspace(fixture.root)->revision; };
    // The lease carries the revision that its registration produced.
    EXPECT_EQ(revision(), registered->lease.generation);
    const std::uint64_t start = revision();

    ASSERT_TRUE(save_pin_interactive_state(registered->lease, true, false));
    EXPECT_EQ(revision(), start + 1);
    // Repeating the same values succeeds without a write, so the revision stays where it was.
    ASSERT_TRUE(save_pin_interactive_state(registered->lease, true, false));  // nothing changed
    EXPECT_EQ(revision(), start + 1);

    const std::string& id = registered->record.id;
    ASSERT_TRUE(save_pin_placement(fixture.root, id, registered->record.state, testing::placement_at(99),
                                   SizingChoice::keep));
    EXPECT_EQ(revision(), start + 2);
    WireState brighter = registered->record.state;
    brighter.locked = true;
    brighter.brightness = 10;  // the whole-commit path
    ASSERT_TRUE(save_pin_placement(fixture.root, id, brighter, testing::placement_at(99), SizingChoice::keep));
    EXPECT_EQ(revision(), start + 3);
    EXPECT_EQ(open_and_load_pin_workspace(fixture.root)->pins[0].state.brightness, 10);

    // The id has a valid form but matches no record, so deleting it succeeds with a count of 0 and
    // leaves the revision alone.
    const std::vector<std::string> absent{"pin-00000000000000000000000000000000-00000000-0000000000000000"};
    EXPECT_EQ(delete_pin_items(fixture.root, absent).value(), 0);
    EXPECT_EQ(revision(), start + 3);
}

TEST(PinWorkspaceSave, TheRevisionNeverWraps) {
    WorkspaceFixture fixture;
    auto registered = register_pin_record(fixture.root, testing::default_state(), testing::placement_at(0),
                                          WindowSizing::general);
    ASSERT_TRUE(registered);
    // This is 2^64 - 1, the largest unsigned 64-bit value; one more would wrap to 0 and make the
    // newest workspace look like the oldest.
    execute(fixture.root, "UPDATE pin_meta SET revision='+18446744073709551615'");
    auto refused = save_pin_interactive_state(registered->lease, true, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "工作区版本计数溢出");
    // The stored text may carry a plus sign. The same lease can save again after the refusal, and
    // 7 becomes 8.
    execute(fixture.root, "UPDATE pin_meta SET revision='+7'");
    ASSERT_TRUE(save_pin_interactive_state(registered->lease, true, true));
    EXPECT_EQ(open_and_load_pin_workspace(fixture.root)->revision, 8U);
}

TEST(PinWorkspaceSave, ConcurrentEditsOfTwoProcessesLoseNothing) {
    WorkspaceFixture fixture;
    // Creates the workspace before the fork, so the children compete over edits and not over table
    // creation.
    ASSERT_TRUE(open_and_load_pin_workspace(fixture.root));
    constexpr int kPerProcess = 12;
    std::vector<pid_t> children;
    for (int process = 0; process < 2; ++process) {
        children.push_back(fork_child([&, process] {
            for (int i = 0; i < kPerProcess; ++i) {
                // Process 0 uses 0 to 11 and process 1 uses 100 to 111, so no two pins share a
                // placement number.
                const WirePlacement placement = testing::placement_at(process * 100 + i);
                // With two writers, a call can run out of waiting time and return busy. That is
                // expected here, so it is tried again; the exit codes 1 and 2 tell which step
                // failed for good.
                auto registered = testing::retry_while_busy(
                    [&] { return register_pin_record(fixture.root, testing::default_state(), placement, WindowSizing::general); });
                if (!registered) return 1;
                auto published = testing::retry_while_busy([&] {
                    return publish_pin_bitmap_snapshot(fixture.root, registered->record.id,
                                                       testing::solid_image(4, 4, static_cast<std::uint8_t>(i)),
                                                       {.state = testing::default_state(), .placement = placement});
                });
                if (!published) return 2;
            }
            return 0;
        }));
    }
    for (const pid_t child : children) EXPECT_EQ(wait_child(child), 0);
    auto workspace = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(workspace);
    // Two processes with 12 pins each make 24. A save based on a stale copy would overwrite the
    // other process's pins and leave fewer.
    ASSERT_EQ(workspace->pins.size(), 2U * kPerProcess);
    for (const auto& pin : workspace->pins) {
        ASSERT_TRUE(pin.image_file);
        EXPECT_TRUE(std::filesystem::exists(fixture.root / "pins" / *pin.image_file));
    }
    // Registration, publication: two changes per pin.
    EXPECT_EQ(workspace->revision, 4U * kPerProcess);
}

TEST(PinWorkspaceLock, AHolderForLongerThanTheBudgetGivesTheBusyMessage) {
    struct Case {
        const char* name;
        int hold_ms;
        bool locks;
    };
    // The two hold times lie on either side of the waiting budget: 100 ms has to be waited out,
    // 600 ms has to end in the busy error.
    for (const Case c : {Case{"held 600 ms", 600, false}, Case{"held 100 ms", 100, true}}) {
        SCOPED_TRACE(c.name);
        WorkspaceFixture fixture;
        testing::ReadySignal ready;
        const pid_t child = fork_child([&] {
            auto lock = lock_pin_workspace(fixture.root);
            // Sent even if the lock failed, so the parent does not wait forever; the exit code
            // then reports the failure.
            ready.notify();
            std::this_thread::sleep_for(std::chrono::milliseconds(c.hold_ms));
            return lock ? 0 : 1;
        });
        // Without this wait the parent could take the lock before the child does, and nothing
        // would be contended.
        ready.wait();
        auto lock = lock_pin_workspace(fixture.root);
        EXPECT_EQ(lock.has_value(), c.locks);
        if (!lock) {
            EXPECT_EQ(lock.error().kind(), core::ErrorKind::busy);
            EXPECT_EQ(lock.error().message().zh, "贴图工作区正被另一个 Lumetra 进程使用，请稍后重试");
            EXPECT_EQ(lock.error().message().en, "The pin workspace is in use by another Lumetra process; try again shortly");
        }
        EXPECT_EQ(wait_child(child), 0);
    }
}

TEST(PinWorkspaceSummary, ListsWithoutDocuments) {
    WorkspaceFixture fixture;
    write_file(fixture.root / "workspace.json", legacy_workspace_json(2));
    // Nothing has opened the folder before, so the summary path has to create the tables and
    // import the file by itself.
    auto summary = open_and_load_pin_summaries(fixture.root);
    ASSERT_TRUE(summary) << summary.error().message().zh;
    ASSERT_EQ(summary->pins.size(), 1U);
    EXPECT_FALSE(summary->pins[0].has_text);
    EXPECT_FALSE(summary->pins[0].preview_text);
    EXPECT_EQ(summary->revision, 41U);
}

}  // namespace
}  // namespace brivanta::pin
