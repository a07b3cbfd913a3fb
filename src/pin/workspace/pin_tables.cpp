/*
 * Opens a root's database and makes sure its pin tables are there and filled before it is handed
 * out. A quick version check comes first; when that says not ready, one write transaction creates
 * the tables, checks again and imports the legacy workspace if the meta row is still missing. The
 * row in pin_meta marks the work as done, so tables without it count as not ready.
 */
#include "pin/workspace/pin_tables.hpp"

#include "pin/workspace/damage_notices.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/legacy_import.hpp"
#include "pin/workspace/workspace_rows.hpp"

namespace brivanta::pin {
namespace {

// Each statement must end in a semicolon and hold no other, because create_and_fill cuts the text
// there. IF NOT EXISTS lets the batch run over tables that are already present.
constexpr std::string_view kPinTables =
    "CREATE TABLE IF NOT EXISTS pin_meta(singleton INTEGER PRIMARY KEY CHECK(singleton=1), "
    "schema_version INTEGER NOT NULL, layout_version INTEGER NOT NULL, current_group TEXT NOT NULL, "
    "restore_on_startup INTEGER NOT NULL, revision TEXT NOT NULL, legacy_imported INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS pin_groups(id TEXT PRIMARY KEY, position INTEGER NOT NULL, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS pin_items(id TEXT PRIMARY KEY, position INTEGER NOT NULL, "
    "group_id TEXT NOT NULL REFERENCES pin_groups(id), status TEXT NOT NULL, metadata_json TEXT NOT NULL, "
    "has_text INTEGER NOT NULL, has_raster INTEGER NOT NULL, preview_text TEXT);"
    "CREATE INDEX IF NOT EXISTS pin_items_group ON pin_items(group_id, position);"
    "CREATE INDEX IF NOT EXISTS pin_items_status ON pin_items(status);"
    "CREATE TABLE IF NOT EXISTS pin_documents(pin_id TEXT PRIMARY KEY REFERENCES pin_items(id) ON DELETE CASCADE, "
    "document_json TEXT NOT NULL);";

constexpr std::int64_t kPinSchemaVersion = 1;

core::Result<SetAsideRows> create_and_fill(LibraryDatabase& database, const std::filesystem::path& root) {
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::write));
    // One statement per table: prepare takes one at a time.
    std::string_view batch = kPinTables;
    while (!batch.empty()) {
        const auto end = batch.find(';');
        BRIVANTA_TRY_VOID(database.execute(batch.substr(0, end)));
        // Takes the semicolon along with the statement, so the batch is empty after the last one
        // and the loop ends.
        batch.remove_prefix(end + 1);
    }
    BRIVANTA_TRY(const bool ready, check_pin_schema_version(database));
    SetAsideRows set_aside;
    if (!ready) {
        BRIVANTA_TRY(const auto workspace, import_legacy_workspace_json(root));
        BRIVANTA_TRY(set_aside, save_pin_workspace_rows(transaction, to_wire_workspace(workspace)));
    }
    BRIVANTA_TRY_VOID(transaction.commit());
    return set_aside;
}

}  // namespace

core::Result<bool> check_pin_schema_version(LibraryDatabase& database) {
    {
        // The table is looked up first, since preparing a SELECT on a missing pin_meta would fail
        // instead of giving false.
        BRIVANTA_TRY(auto exists, database.prepare(
                                      "SELECT EXISTS(SELECT 1 FROM sqlite_schema WHERE type='table' AND name='pin_meta')"));
        BRIVANTA_TRY(const bool row, exists.step());
        if (!row || exists.column_int(0) == 0) return false;
    }
    BRIVANTA_TRY(auto version, database.prepare("SELECT schema_version FROM pin_meta WHERE singleton=1"));
    BRIVANTA_TRY(const bool row, version.step());
    if (!row) return false;
    if (version.column_int(0) != kPinSchemaVersion)
        return std::unexpected(workspace_fault("不支持的贴图数据库版本，已保留原数据库"));
    return true;
}

core::Result<LibraryDatabase> create_pin_schema(const std::filesystem::path& root) {
    BRIVANTA_TRY(auto database, LibraryDatabase::open(root));
    BRIVANTA_TRY(const bool ready, check_pin_schema_version(database));
    if (ready) return database;
    // Another process may hold the write lock while it imports, so creation waits under its own
    // limit. If it fails, the handle is dropped and the limit needs no reset.
    database.set_busy_timeout_ms(kSchemaCreationBusyMs);
    BRIVANTA_TRY(const auto set_aside, create_and_fill(database, root));
    database.set_busy_timeout_ms(kDatabaseBusyMs);
    // Comes after the commit, so a failed import reports nothing.
    report_set_aside_rows(root, set_aside);
    return database;
}

}  // namespace brivanta::pin
