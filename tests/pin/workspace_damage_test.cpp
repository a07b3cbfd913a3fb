/*
 * Registers real pins in a temporary workspace, damages the stored SQLite data behind the
 * library's back, and checks what readers and writers make of it. Each test follows the same path:
 * store healthy pins, damage rows or the whole database file, read without writing, then store or
 * claim a pin and look at what was moved aside. Reads must leave damage alone, and the first write
 * after it must set it aside. The recovery notices form a queue shared by the whole process, so a
 * test empties it just before the write whose notices it counts. Expected rows are read back with
 * plain SQL, past the workspace's own loading code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <string>
#include <vector>

#include "pin/workspace/group_edits.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "settings/config_recovery.hpp"
#include "workspace_fixtures.hpp"

namespace brivanta::pin {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::WorkspaceFixture;

// Replaces the file's whole content. The stream is a temporary, so the bytes are flushed and the
// file is closed before the function returns and the database is opened again.
void write_bytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A pin whose first image was stored with its registration, its window gone.
std::string stored_pin(const fs::path& root, std::uint8_t shade) {
    // The shade serves both as the value of each pixel byte and as the x position, so pins stored
    // with different shades can be told apart by their image.
    const auto image = testing::solid_image(6, 4, shade);
    auto registered = register_pin_record(root, testing::default_state(), testing::placement_at(shade),
                                          WindowSizing::general, &image);
    // ASSERT macros return without a value and so cannot be used in a helper that returns a
    // string; hence EXPECT here and in `column`.
    EXPECT_TRUE(registered) << registered.error().message().zh;
    const std::string id = registered->record.id;
    // Giving up the lease makes the pin look like one whose window has closed, which lets a test
    // claim it later in the same process.
    release_pin_lease(std::move(registered->lease));
    return id;
}

// Both arguments are spliced in unescaped, and the zoom without quotes, so "9" becomes the JSON
// number 9. Group "0" and status "active" must stay equal to the columns the first test inserts,
// or rows meant to be healthy in that respect would be damaged too.
std::string metadata_of(std::string_view id, std::string_view zoom) {
    return "{\"id\":\"" + std::string(id) +
           "\",\"groupId\":\"0\",\"title\":\"t\",\"status\":\"active\",\"hidden\":false,"
           "\"placement\":{\"x\":0,\"y\":0,\"width\":320,\"height\":240},\"state\":{\"zoom\":" +
           std::string(zoom) +
           ",\"opacity\":255,\"locked\":false,\"topmost\":true,\"thumbnail\":false,\"normalZoom\":1,\"turns\":0,"
           "\"flipX\":false,\"flipY\":false,\"grayscale\":false,\"invert\":false,\"brightness\":0},"
           "\"updatedMs\":1700000000000}";
}

// Turns text into an SQL literal by doubling each single quote: it's becomes 'it''s'. The JSON and
// the group ids pass through here before they are joined into a statement.
std::string sql_text(std::string_view text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// The database object lives only for this call, so the tests hold none open while the workspace
// functions run. A failed ASSERT leaves just this helper; the calling test goes on with its
// failure recorded.
void execute(const fs::path& root, const std::string& sql) {
    auto database = LibraryDatabase::open(root);
    ASSERT_TRUE(database);
    auto done = database->execute(sql);
    ASSERT_TRUE(done) << sql << ": " << done.error().message().zh;
}

// Collects the first column of the result as text, in the order the query gives. A step that fails
// ends the loop just as the last row does, so it shows up as a shorter list in the caller's
// comparison.
std::vector<std::string> column(const fs::path& root, std::string_view sql) {
    auto database = LibraryDatabase::open(root);
    EXPECT_TRUE(database);
    auto select = database->prepare(sql);
    EXPECT_TRUE(select) << select.error().message().zh;
    std::vector<std::string> values;
    while (select->step().value_or(false)) values.push_back(select->column_text(0));
    return values;
}

// The ids differ only in their last digit, so a notice has to contain the complete id to count for
// the right row.
constexpr std::string_view kDamagedIds[] = {
    "pin-0000000000000000188a1b2c3d4e5f60-00001234-00000000000000a1",
    "pin-0000000000000000188a1b2c3d4e5f60-00001234-00000000000000a2",
    "pin-0000000000000000188a1b2c3d4e5f60-00001234-00000000000000a3",
    "pin-0000000000000000188a1b2c3d4e5f60-00001234-00000000000000a4",
};

// Checks the reads first, while the damaged rows still lie among the healthy ones, and then the
// tables after the first write. The order matters: once a claim or a registration has run, the
// rows are gone from `pin_items` and the reads would no longer meet them.
TEST(PinWorkspaceDamage, ADamagedRecordIsSetAsideAndTheRestKeepsWorking) {
    WorkspaceFixture fixture;
    const std::string first = stored_pin(fixture.root, 40);
    const std::string second = stored_pin(fixture.root, 90);
    // Four ways a record goes bad (a torn write, another program, a bit flip), and a row whose id
    // column itself is gone.
    struct Row {
        // An SQL expression, not a value: it goes into the INSERT as it stands, so that the last
        // row can pass a bare NULL.
        std::string id_sql;
        std::string metadata;
        std::optional<std::string> documents;
        // Null where the test does not fix the wording of the reason; the loop at the end skips
        // those rows.
        const char* reason;
    };
    // In order: JSON cut off inside the id; sound JSON that carries the id ending in a4 under a
    // row ending in a2; sound metadata with a torn document; a zoom of 9, which is refused; and a
    // row without an id. The checks below rely on this order.
    const Row rows[] = {
        {sql_text(kDamagedIds[0]), "{\"id\":\"pin-", std::nullopt, nullptr},
        {sql_text(kDamagedIds[1]), metadata_of(kDamagedIds[3], "1"), std::nullopt, "贴图数据库管理字段不一致"},
        {sql_text(kDamagedIds[2]), metadata_of(kDamagedIds[2], "1"), "{\"text\":[", nullptr},
        {sql_text(kDamagedIds[3]), metadata_of(kDamagedIds[3], "9"), std::nullopt, "贴图窗口位置、缩放或图像处理参数无效"},
        {"NULL", "{}", std::nullopt, nullptr},
    };
    int position = 10;
    for (const auto& row : rows) {
        // Apart from the id, the second and third rows get the same columns and metadata, so the
        // mismatch reported for the second can only come from its id. Positions run from 10 to 14.
        execute(fixture.root, "INSERT INTO pin_items VALUES(" + row.id_sql + ", " + std::to_string(position++) +
                                  ", '0', 'active', " + sql_text(row.metadata) + ", 0, 0, NULL)");
        if (row.documents)
            execute(fixture.root, "INSERT INTO pin_documents VALUES(" + row.id_sql + ", " + sql_text(*row.documents) + ")");
    }

    // Before anything is written, every load passes the damaged rows over.
    auto loaded = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(loaded) << loaded.error().message().zh;
    ASSERT_EQ(loaded->pins.size(), 2U);
    EXPECT_EQ(loaded->pins[0].id, first);
    EXPECT_EQ(loaded->pins[1].id, second);
    auto restorable = list_startup_restore_pins(fixture.root);
    ASSERT_TRUE(restorable);
    EXPECT_EQ(restorable->size(), 2U);
    auto summary = open_and_load_pin_summaries(fixture.root);
    ASSERT_TRUE(summary);
    // The third entry is the row ending in a3: its metadata is sound and only its document is
    // torn.
    EXPECT_EQ(summary->pins.size(), 3U) << "a listing reads no documents, so only those rows' own damage shows";

    // A healthy pin opens again and a new pin is stored; the first save sets the damaged rows
    // aside, cells as they were, and says so once for each.
    (void)settings::take_store_recovery_notices();
    auto claimed = claim_pin_record(fixture.root, first);
    ASSERT_TRUE(claimed) << claimed.error().message().zh;
    EXPECT_EQ(claimed->base_image.pixels, testing::solid_image(6, 4, 40).pixels);
    // Taken before the next registration, so that the empty result after it proves a second write
    // does not report the same rows again.
    const auto notices = settings::take_store_recovery_notices();
    const std::string fresh = stored_pin(fixture.root, 120);
    EXPECT_TRUE(settings::take_store_recovery_notices().empty());
    ASSERT_EQ(notices.size(), std::size(rows));
    // Only four of the five notices can be looked up by id; the row with a NULL id is covered by
    // the count alone.
    for (const auto id : kDamagedIds)
        EXPECT_TRUE(std::ranges::any_of(notices, [&](const std::string& text) { return text.contains(id); })) << id;
    EXPECT_EQ(column(fixture.root, "SELECT id FROM pin_items ORDER BY position"),
              (std::vector<std::string>{first, second, fresh}));
    // Rows are set aside in the order they were inserted, so `rowid` order lines up with `rows`
    // here and for the reasons below.
    EXPECT_EQ(column(fixture.root, "SELECT metadata_json FROM pin_damaged_items ORDER BY rowid"),
              (std::vector<std::string>{rows[0].metadata, rows[1].metadata, rows[2].metadata, rows[3].metadata, "{}"}));
    EXPECT_EQ(column(fixture.root, "SELECT document_json FROM pin_damaged_items WHERE document_json IS NOT NULL"),
              (std::vector<std::string>{*rows[2].documents}));
    const auto reasons = column(fixture.root, "SELECT reason FROM pin_damaged_items ORDER BY rowid");
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (rows[i].reason) {
            EXPECT_EQ(reasons.at(i), rows[i].reason) << i;
        }
    }
    // The torn document has to leave together with its item; otherwise it would stay behind
    // without an owner.
    EXPECT_EQ(column(fixture.root, "SELECT count(*) FROM pin_documents WHERE pin_id NOT IN (SELECT id FROM pin_items)"),
              (std::vector<std::string>{"0"}));
}

// Damages every group, the default one included, together with the meta row. No pin is damaged, so
// none may be lost: readers fall back to group "0" and revision 0, and the next writer makes that
// fallback permanent.
TEST(PinWorkspaceDamage, DamagedGroupsAndMetaValuesAreSetAsideAndThePinsKeepWorking) {
    WorkspaceFixture fixture;
    const std::string first = stored_pin(fixture.root, 40);
    const std::string second = stored_pin(fixture.root, 90);
    auto created = apply_pin_group_edit(fixture.root, CreateGroup{"work"});
    ASSERT_TRUE(created) << created.error().message().zh;
    const std::string work = created->current_group;
    // Puts one pin into the group about to be damaged, to show that a pin outlives its group.
    ASSERT_TRUE(apply_pin_group_edit(fixture.root, MovePin{second, work}));
    const std::string numbered = new_workspace_id("group");
    // A control character in a group's name, a blank default group, a group row without id, a
    // name stored as bytes, and a meta row whose revision is torn and whose current group is the
    // damaged one.
    execute(fixture.root, "UPDATE pin_groups SET name=char(1)||'work' WHERE id=" + sql_text(work));
    execute(fixture.root, "UPDATE pin_groups SET name='   ' WHERE id='0'");
    execute(fixture.root, "INSERT INTO pin_groups VALUES(NULL, 7, 'lost')");
    execute(fixture.root, "INSERT INTO pin_groups VALUES(" + sql_text(numbered) + ", 8, X'6869')");
    execute(fixture.root, "UPDATE pin_meta SET revision='12x', current_group=" + sql_text(work));

    auto loaded = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(loaded) << loaded.error().message().zh;
    // Group "0" is still there although its own row has a blank name, so the reader supplies a
    // default group instead of returning none.
    ASSERT_EQ(loaded->groups.size(), 1U);
    EXPECT_EQ(loaded->groups[0].id, "0");
    EXPECT_EQ(loaded->current_group, "0");
    // "12x" is rejected as a whole and not read as 12.
    EXPECT_EQ(loaded->revision, 0U);
    ASSERT_EQ(loaded->pins.size(), 2U);
    EXPECT_EQ(loaded->pins[1].id, second);
    EXPECT_EQ(loaded->pins[1].group_id, "0");
    auto restorable = list_startup_restore_pins(fixture.root);
    ASSERT_TRUE(restorable) << restorable.error().message().zh;
    EXPECT_EQ(restorable->size(), 2U);
    auto summary = open_and_load_pin_summaries(fixture.root);
    ASSERT_TRUE(summary) << summary.error().message().zh;
    EXPECT_EQ(summary->pins.size(), 2U);

    // The next writer copies the damaged rows aside as stored and says so once for each.
    (void)settings::take_store_recovery_notices();
    const std::string fresh = stored_pin(fixture.root, 120);
    const auto notices = settings::take_store_recovery_notices();
    (void)stored_pin(fixture.root, 130);
    EXPECT_TRUE(settings::take_store_recovery_notices().empty());
    // Four group rows and one meta row.
    ASSERT_EQ(notices.size(), 5U);
    for (const auto& id : {work, numbered})
        EXPECT_TRUE(std::ranges::any_of(notices, [&](const std::string& text) { return text.contains(id); })) << id;
    EXPECT_TRUE(std::ranges::any_of(notices, [](const std::string& text) { return text.contains("pin_damaged_meta"); }));
    // `quote` writes each value as an SQL literal, which keeps the name stored as bytes (X'...')
    // distinct from text and makes the blanks visible.
    EXPECT_EQ(column(fixture.root, "SELECT quote(name) FROM pin_damaged_groups ORDER BY rowid"),
              (std::vector<std::string>{"'   '", "'" + std::string(1, '\x01') + "work'", "'lost'", "X'6869'"}));
    EXPECT_EQ(column(fixture.root, "SELECT revision || ' ' || current_group FROM pin_damaged_meta"),
              (std::vector<std::string>{"12x " + work}));
    EXPECT_EQ(column(fixture.root, "SELECT id || ' ' || name FROM pin_groups"), (std::vector<std::string>{"0 默认"}));
    EXPECT_EQ(column(fixture.root, "SELECT DISTINCT group_id FROM pin_items"), (std::vector<std::string>{"0"}));
    // Counting starts again from the fallback revision 0, and the two pins stored since bring it
    // to 2.
    EXPECT_EQ(column(fixture.root, "SELECT revision || ' ' || current_group FROM pin_meta"),
              (std::vector<std::string>{"2 0"}));
    auto reloaded = open_and_load_pin_workspace(fixture.root);
    ASSERT_TRUE(reloaded) << reloaded.error().message().zh;
    ASSERT_EQ(reloaded->pins.size(), 4U);
    EXPECT_EQ(reloaded->pins[2].id, fresh);
}

// Covers damage to the file as a whole, where no single row can be rescued. A load reports failure
// and the next registration starts a new database, keeping the old file under another name.
TEST(PinWorkspaceDamage, ADamagedDatabaseIsSetAsideByTheNextWriter) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& database)> damage;
    };
    // The first case destroys the SQLite header as well; the second keeps the header in the first
    // 4096 bytes and loses what follows.
    const Case cases[] = {
        {"overwritten", [](const fs::path& database) { write_bytes(database, std::string(9000, 'x')); }},
        {"cut after its first page", [](const fs::path& database) { fs::resize_file(database, 4096); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkspaceFixture fixture;
        (void)stored_pin(fixture.root, 40);
        (void)stored_pin(fixture.root, 50);
        const auto database = fixture.root / "library.sqlite3";
        c.damage(database);
        // Read before any workspace call, as the reference for the file that is set aside.
        const std::string damaged = read_bytes(database);
        ASSERT_FALSE(open_and_load_pin_workspace(fixture.root));

        (void)settings::take_store_recovery_notices();
        const std::string fresh = stored_pin(fixture.root, 60);
        auto loaded = open_and_load_pin_workspace(fixture.root);
        ASSERT_TRUE(loaded) << loaded.error().message().zh;
        // The two earlier pins went away with the old file, so only the new one is listed.
        ASSERT_EQ(loaded->pins.size(), 1U);
        EXPECT_EQ(loaded->pins[0].id, fresh);

        // The file under its new name; SQLite may have left or removed its own side files.
        std::vector<fs::path> set_aside;
        for (const auto& entry : fs::directory_iterator(fixture.root)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("library.sqlite3.damaged-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
                set_aside.push_back(entry.path());
        }
        ASSERT_EQ(set_aside.size(), 1U);
        EXPECT_EQ(read_bytes(set_aside[0]), damaged);
        const auto notices = settings::take_store_recovery_notices();
        ASSERT_EQ(notices.size(), 1U);
        EXPECT_TRUE(notices[0].contains(set_aside[0].string())) << notices[0];
    }
}

}  // namespace
}  // namespace brivanta::pin
