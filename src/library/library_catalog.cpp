/*
 * Keeps a SQLite table of library items in step with what a scan found, and hands the scan's items
 * back in the table's order. Once the schema exists, a sync upserts the items while noting their
 * keys in a temporary table, removes rows that were not noted, commits, and only then reads the
 * rows back. Each item is flattened into columns according to its kind, with times split into
 * seconds and nanoseconds so that SQL can sort them. Cancellation or failure while writing returns
 * before the commit.
 */
#include "library/library_catalog.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <map>

#include "core/display_text.hpp"
#include "pin/workspace/asset_names.hpp"

namespace brivanta::library {
namespace {

using std::chrono::system_clock;

// Each statement is IF NOT EXISTS, so the list can run again on a database that has the tables,
// but editing a CREATE TABLE here does not alter an existing table. The upsert writes source_title
// and leaves title alone, so an override in title survives a sync. The first index has the column
// order of the listing query, which lets SQLite return the rows without sorting them.
constexpr std::string_view kSchema[] = {
    "CREATE TABLE IF NOT EXISTS catalog_items (item_key TEXT PRIMARY KEY, kind TEXT NOT NULL, "
    "created_secs INTEGER NOT NULL, created_nanos INTEGER NOT NULL, source_title TEXT NOT NULL, title TEXT, "
    "width INTEGER, height INTEGER, bytes INTEGER, source_path TEXT, source_bytes INTEGER, modified_secs INTEGER, "
    "modified_nanos INTEGER, duration_secs INTEGER, duration_nanos INTEGER)",
    "CREATE INDEX IF NOT EXISTS catalog_items_time ON catalog_items (created_secs DESC, created_nanos DESC, item_key)",
    "CREATE INDEX IF NOT EXISTS catalog_items_kind_time ON catalog_items "
    "(kind, created_secs DESC, created_nanos DESC, item_key)",
    "CREATE TABLE IF NOT EXISTS catalog_recording_metadata (source_path TEXT PRIMARY KEY, snapshot BLOB NOT NULL, "
    "width INTEGER, height INTEGER, duration_secs INTEGER, duration_nanos INTEGER)",
};

// Every non-key column is compared with IS NOT, so NULLs compare as values and an unchanged item
// writes nothing.
constexpr std::string_view kUpsert =
    "INSERT INTO catalog_items (item_key, kind, created_secs, created_nanos, source_title, width, height, bytes, "
    "source_path, source_bytes, modified_secs, modified_nanos, duration_secs, duration_nanos) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
    "ON CONFLICT(item_key) DO UPDATE SET kind = excluded.kind, created_secs = excluded.created_secs, "
    "created_nanos = excluded.created_nanos, source_title = excluded.source_title, width = excluded.width, "
    "height = excluded.height, bytes = excluded.bytes, source_path = excluded.source_path, "
    "source_bytes = excluded.source_bytes, modified_secs = excluded.modified_secs, "
    "modified_nanos = excluded.modified_nanos, duration_secs = excluded.duration_secs, "
    "duration_nanos = excluded.duration_nanos "
    "WHERE kind IS NOT excluded.kind OR created_secs IS NOT excluded.created_secs "
    "OR created_nanos IS NOT excluded.created_nanos OR source_title IS NOT excluded.source_title "
    "OR width IS NOT excluded.width OR height IS NOT excluded.height OR bytes IS NOT excluded.bytes "
    "OR source_path IS NOT excluded.source_path OR source_bytes IS NOT excluded.source_bytes "
    "OR modified_secs IS NOT excluded.modified_secs OR modified_nanos IS NOT excluded.modified_nanos "
    "OR duration_secs IS NOT excluded.duration_secs OR duration_nanos IS NOT excluded.duration_nanos";

core::Error sync_cancelled() { return core::Error::untranslated(core::ErrorKind::cancelled, "历史索引更新已取消"); }
core::Error time_out_of_range() { return core::Error::untranslated(core::ErrorKind::bad_input, "历史索引时间超出范围"); }

// A file's facts as the source columns hold them; none of them when the file cannot be read.
struct SourceFacts {
    std::optional<std::string> path;
    std::optional<std::int64_t> bytes;
    std::optional<CatalogTime> modified;
    std::optional<std::chrono::nanoseconds> duration;
};

// SQLite integers are signed 64-bit, so a size above 9,223,372,036,854,775,807 is stored as NULL
// instead of turning negative in the cast.
std::optional<std::int64_t> to_column(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

SourceFacts file_facts(const std::filesystem::path& path, std::uint64_t bytes,
                       std::optional<system_clock::time_point> modified) {
    SourceFacts facts{core::display_text(path.native()), to_column(bytes), std::nullopt, std::nullopt};
    if (modified) facts.modified = encode_catalog_time(*modified);
    return facts;
}

// A pin's asset file, read without following links; nothing when it has none or it is unreadable.
SourceFacts pin_asset_facts(const std::filesystem::path& data_dir, const PinItem& pin) {
    SourceFacts facts;
    if (!pin.image_asset) return facts;
    auto path = pin::workspace_asset_path(pin::pin_workspace_root(data_dir), *pin.image_asset);
    if (!path) return facts;
    facts.path = core::display_text(path->native());
    struct stat info {};
    if (::lstat(path->c_str(), &info) == 0) {
        facts.bytes = info.st_size;
        facts.modified = encode_catalog_time(system_clock::time_point{std::chrono::duration_cast<system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec))});
    }
    return facts;
}

struct KindRow {
    std::string_view kind;
    SourceFacts source;
};

// The kind strings are stored in the rows, and those of shots, pins and recordings are repeated in
// the queries of remove_vanished, so both places must agree. Rows of kind "file" have no scanned
// flag and no delete query, so a sync adds and updates them but does not remove them.
KindRow kind_row(const std::filesystem::path& data_dir, const LibraryItem& item) {
    struct Row {
        const std::filesystem::path& data_dir;
        KindRow operator()(const CaptureItem& capture) const {
            return {"shot", file_facts(capture.shot.path, capture.shot.bytes, capture.shot.modified)};
        }
        KindRow operator()(const PinItem& pin) const { return {"pin", pin_asset_facts(data_dir, pin)}; }
        KindRow operator()(const recording::RecordingItem& recording) const {
            auto facts = file_facts(recording.path, recording.size_bytes, recording.modified);
            facts.duration = recording.duration;
            return {"recording", std::move(facts)};
        }
        KindRow operator()(const ExternalImageItem& image) const {
            return {"file", file_facts(image.path, image.size_bytes, image.modified)};
        }
    };
    return std::visit(Row{data_dir}, item.kind);
}

// The statement is reused, and resetting it in SQLite keeps the old bindings, so an absent value
// has to be bound as NULL; skipping it would write the previous item's value into this row.
void bind_optional(pin::Statement& statement, int index, std::optional<std::int64_t> value) {
    if (value) statement.bind(index, *value);
    else statement.bind_null(index);
}

// The indexes 1 to 14 follow the column list of kUpsert. Column 8 is the item's own size and
// column 10 that of its source file: a pin has no item size, yet its asset file may have one.
core::Result<void> upsert_item(pin::Statement& upsert, const std::filesystem::path& data_dir, const LibraryItem& item) {
    const auto [kind, source] = kind_row(data_dir, item);
    const CatalogTime created = encode_catalog_time(item.time);
    BRIVANTA_TRY_VOID(upsert.reset());
    upsert.bind(1, std::string_view(item.key)).bind(2, kind).bind(3, created.seconds).bind(4, created.nanos);
    upsert.bind(5, std::string_view(item.title));
    bind_optional(upsert, 6, item.pixel_size ? std::optional<std::int64_t>(item.pixel_size->width) : std::nullopt);
    bind_optional(upsert, 7, item.pixel_size ? std::optional<std::int64_t>(item.pixel_size->height) : std::nullopt);
    bind_optional(upsert, 8, item.size_bytes ? to_column(*item.size_bytes) : std::nullopt);
    upsert.bind(9, source.path ? std::optional<std::string_view>(*source.path) : std::nullopt);
    bind_optional(upsert, 10, source.bytes);
    bind_optional(upsert, 11, source.modified ? std::optional(source.modified->seconds) : std::nullopt);
    bind_optional(upsert, 12, source.modified ? std::optional(source.modified->nanos) : std::nullopt);
    // A duration is encoded as if it were a time counted from 1970, which reuses the split into
    // seconds and nanoseconds: 90.5 seconds become 90 and 500,000,000.
    std::optional<CatalogTime> duration;
    if (source.duration) duration = encode_catalog_time(system_clock::time_point{
                             std::chrono::duration_cast<system_clock::duration>(*source.duration)});
    bind_optional(upsert, 13, duration ? std::optional(duration->seconds) : std::nullopt);
    bind_optional(upsert, 14, duration ? std::optional(duration->nanos) : std::nullopt);
    return upsert.run();
}

// A recording row is removed only once nothing exists at its path any more: a recording that
// still exists but was not listed (a large folder is listed only in part) keeps its row.
bool recording_is_gone(const std::string& path) {
    struct stat info {};
    // Only ENOENT counts as gone. Another error, such as a denied directory, proves nothing and
    // keeps the row, as does an empty path, which stands for a NULL source_path.
    return !path.empty() && ::lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Relies on catalog_seen holding the keys of this scan on the same connection, since a temporary
// table is visible only there. With nothing seen, NOT IN is true for each row, so an empty scan of
// captures or pins removes all rows of that kind.
core::Result<void> remove_vanished(pin::LibraryDatabase& database, ScannedKinds scanned, const core::CancelToken& cancel) {
    if (scanned.captures)
        BRIVANTA_TRY_VOID(database.execute(
            "DELETE FROM catalog_items WHERE kind = 'shot' AND item_key NOT IN (SELECT item_key FROM catalog_seen)"));
    if (scanned.pins)
        BRIVANTA_TRY_VOID(database.execute(
            "DELETE FROM catalog_items WHERE kind = 'pin' AND item_key NOT IN (SELECT item_key FROM catalog_seen)"));
    if (!scanned.recordings) return {};
    // The unseen recordings are collected first, and the inner scope ends the select before the
    // first delete, so the table is not changed while a query is still walking it.
    std::vector<std::pair<std::string, std::string>> unseen;
    {
        BRIVANTA_TRY(auto select, database.prepare("SELECT item_key, source_path FROM catalog_items WHERE kind = "
                                                   "'recording' AND item_key NOT IN (SELECT item_key FROM catalog_seen)"));
        while (true) {
            BRIVANTA_TRY(const bool row, select.step());
            if (!row) break;
            unseen.emplace_back(select.column_text(0), select.column_is_null(1) ? std::string() : select.column_text(1));
        }
    }
    BRIVANTA_TRY(auto remove, database.prepare("DELETE FROM catalog_items WHERE item_key = ?1"));
    for (const auto& [key, path] : unseen) {
        if (cancel.is_cancelled()) return std::unexpected(sync_cancelled());
        if (!recording_is_gone(path)) continue;
        BRIVANTA_TRY_VOID(remove.reset());
        BRIVANTA_TRY_VOID(remove.bind(1, std::string_view(key)).run());
    }
    // Runs after the recording rows are gone, so that their metadata goes with them. The IS NOT
    // NULL filter matters: one NULL in the list would make NOT IN yield NULL for every unmatched
    // path, and no metadata would be deleted.
    return database.execute(
        "DELETE FROM catalog_recording_metadata WHERE source_path NOT IN "
        "(SELECT source_path FROM catalog_items WHERE kind = 'recording' AND source_path IS NOT NULL)");
}

}  // namespace

// C++ division rounds toward zero, so a time before 1970 can leave a negative remainder, which is
// corrected by borrowing one second. For -1.5 seconds the division gives -1 and -500,000,000, and
// the borrow makes that -2 and 500,000,000. With the remainder kept from 0 to 999,999,999, sorting
// by seconds and then nanoseconds is sorting by time.
CatalogTime encode_catalog_time(system_clock::time_point time) {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    std::int64_t seconds = nanos / 1'000'000'000;
    std::int64_t rest = nanos % 1'000'000'000;
    if (rest < 0) {
        seconds -= 1;
        rest += 1'000'000'000;
    }
    return {seconds, rest};
}

std::optional<system_clock::time_point> decode_catalog_time(CatalogTime stored) {
    if (stored.nanos < 0 || stored.nanos > 999'999'999) return std::nullopt;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 1'000'000'000;
    if (stored.seconds > kLimit || stored.seconds < -kLimit) return std::nullopt;
    return system_clock::time_point{std::chrono::duration_cast<system_clock::duration>(
        std::chrono::nanoseconds(stored.seconds * 1'000'000'000 + stored.nanos))};
}

core::Result<pin::LibraryDatabase> create_catalog_schema(const std::filesystem::path& data_dir) {
    BRIVANTA_TRY(auto database, pin::LibraryDatabase::open(pin::pin_workspace_root(data_dir)));
    BRIVANTA_TRY(auto creating, pin::Transaction::begin(database, pin::TransactionMode::write));
    for (const auto statement : kSchema) BRIVANTA_TRY_VOID(database.execute(statement));
    BRIVANTA_TRY_VOID(creating.commit());
    return database;
}

core::Result<std::vector<CatalogRow>> read_catalog_rows(pin::LibraryDatabase& database) {
    BRIVANTA_TRY(auto select, database.prepare(
                                  "SELECT item_key, created_secs, created_nanos, COALESCE(title, source_title), width, "
                                  "height, bytes FROM catalog_items ORDER BY created_secs DESC, created_nanos DESC, "
                                  "item_key ASC"));
    std::vector<CatalogRow> rows;
    while (true) {
        BRIVANTA_TRY(const bool row, select.step());
        if (!row) return rows;
        const auto time = decode_catalog_time({select.column_int(1), select.column_int(2)});
        // One undecodable time fails the whole listing rather than dropping its row.
        if (!time) return std::unexpected(time_out_of_range());
        CatalogRow read{select.column_text(0), *time, select.column_text(3), std::nullopt, std::nullopt};
        // SQLite reads a NULL integer as 0, so the null checks are what separates an unknown size
        // from a zero one. Both sides must be present and fit 32 bits, or the size is left out as
        // a whole.
        const auto width = select.column_int(4);
        const auto height = select.column_int(5);
        if (!select.column_is_null(4) && !select.column_is_null(5) && width >= 0 && height >= 0 &&
            width <= UINT32_MAX && height <= UINT32_MAX)
            read.pixel_size = PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
        if (!select.column_is_null(6) && select.column_int(6) >= 0) read.bytes = static_cast<std::uint64_t>(select.column_int(6));
        rows.push_back(std::move(read));
    }
}

core::Result<std::vector<LibraryItem>> sync_catalog(pin::LibraryDatabase& database, const std::filesystem::path& data_dir,
                                                    std::span<const LibraryItem> items, ScannedKinds scanned,
                                                    const core::CancelToken& cancel) {
    {
        BRIVANTA_TRY(auto syncing, pin::Transaction::begin(database, pin::TransactionMode::read));
        // The temporary table outlives the transaction on this connection, so keys from an earlier
        // sync are cleared before use. It has to exist before the insert into it is prepared,
        // because SQLite resolves table names when it prepares a statement.
        BRIVANTA_TRY_VOID(database.execute("CREATE TEMP TABLE IF NOT EXISTS catalog_seen (item_key TEXT PRIMARY KEY)"));
        BRIVANTA_TRY_VOID(database.execute("DELETE FROM catalog_seen"));
        BRIVANTA_TRY(auto upsert, database.prepare(kUpsert));
        // The key column is a primary key, so a key that occurs twice in items makes this insert
        // fail, and the sync with it.
        BRIVANTA_TRY(auto seen, database.prepare("INSERT INTO catalog_seen (item_key) VALUES (?1)"));
        for (const auto& item : items) {
            if (cancel.is_cancelled()) return std::unexpected(sync_cancelled());
            BRIVANTA_TRY_VOID(upsert_item(upsert, data_dir, item));
            BRIVANTA_TRY_VOID(seen.reset());
            BRIVANTA_TRY_VOID(seen.bind(1, std::string_view(item.key)).run());
        }
        // Must follow the loop: a key not yet noted would look vanished and its row could be
        // deleted.
        BRIVANTA_TRY_VOID(remove_vanished(database, scanned, cancel));
        if (cancel.is_cancelled()) return std::unexpected(sync_cancelled());
        BRIVANTA_TRY_VOID(syncing.commit());
    }
    // The rows decide the order and the map supplies the full items. A row without an item, such
    // as an existing recording the scan did not list, is skipped; an item whose row is missing is
    // not returned.
    std::map<std::string, LibraryItem, std::less<>> by_key;
    for (const auto& item : items) by_key.emplace(item.key, item);
    BRIVANTA_TRY(const auto rows, read_catalog_rows(database));
    std::vector<LibraryItem> listed;
    listed.reserve(items.size());
    for (const auto& row : rows) {
        const auto found = by_key.find(row.key);
        if (found == by_key.end()) continue;
        LibraryItem item = std::move(found->second);
        by_key.erase(found);
        item.time = row.time;
        item.pixel_size = row.pixel_size;
        item.size_bytes = row.bytes;
        // Takes over an override from the title column. A pin keeps the title its scan gave it, so
        // an override on a pin's row does not show here.
        if (!std::holds_alternative<PinItem>(item.kind)) item.title = row.title;
        listed.push_back(std::move(item));
    }
    return listed;
}

}  // namespace brivanta::library
