/*
 * Maps a workspace to the rows of the pin tables and back, inside a transaction the caller holds;
 * nothing here commits or rolls back. Loading goes meta, groups, pins, because each step is judged
 * against the one before, and a row that fails its check is listed with its rowid and a reason
 * instead of failing the load. Saving repeats those checks on what is stored, copies the failing
 * cells into pin_damaged_* tables, and only then overwrites or deletes. Row order is kept in the
 * position columns.
 */
#include "pin/workspace/workspace_rows.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_workspace.hpp"
#include "pin/workspace/validation.hpp"

namespace brivanta::pin {
namespace {

constexpr std::size_t kPreviewCharacters = 240;

// The result is a view into `text`, so it lives no longer than that. Only ASCII white space is
// removed. For "  ab " the first kept byte is 2 and the last is 3, giving a length of 3 - 2 + 1 =
// 2; text of white space alone gives an empty view.
std::string_view trim_white(std::string_view text) {
    constexpr std::string_view kWhite = " \t\n\r\f\v";
    const auto first = text.find_first_not_of(kWhite);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhite) - first + 1);
}

core::Error read_error(const WireReadError& error) { return workspace_fault(error.text()); }

// Expects the id in the first column of `sql`. The ids are copied out, so the caller can change
// the table afterwards without a select still running over it.
core::Result<std::set<std::string>> stored_ids(LibraryDatabase& database, std::string_view sql) {
    BRIVANTA_TRY(auto select, database.prepare(sql));
    std::set<std::string> ids;
    while (true) {
        BRIVANTA_TRY(const bool row, select.step());
        if (!row) return ids;
        ids.insert(select.column_text(0));
    }
}

// Both statements must address the same table, with the id as ?1 of the delete. `kept` holds
// views, so the strings behind them must outlive the call.
core::Result<void> delete_stale(LibraryDatabase& database, std::string_view select_sql, std::string_view delete_sql,
                                const std::set<std::string_view>& kept) {
    BRIVANTA_TRY(const auto ids, stored_ids(database, select_sql));
    BRIVANTA_TRY(auto remove, database.prepare(delete_sql));
    for (const auto& id : ids) {
        if (kept.contains(id)) continue;
        BRIVANTA_TRY_VOID(remove.bind(1, std::string_view(id)).run());
        // A statement has to be reset before it can be bound and run for the next id.
        BRIVANTA_TRY_VOID(remove.reset());
    }
    return {};
}

core::Result<void> save_groups(LibraryDatabase& database, const WireWorkspace& workspace) {
    // The WHERE clause leaves an unchanged row unwritten, so saving the same groups again touches
    // nothing. IS NOT is used because, unlike <>, it also gives a true or false answer when a cell
    // is NULL.
    BRIVANTA_TRY(auto upsert, database.prepare(
                                  "INSERT INTO pin_groups(id, position, name) VALUES(?1, ?2, ?3) "
                                  "ON CONFLICT(id) DO UPDATE SET position=excluded.position, name=excluded.name "
                                  "WHERE position IS NOT excluded.position OR name IS NOT excluded.name"));
    // The index in the vector becomes the position that load_groups sorts by, so reordering groups
    // in memory is enough to reorder them in the table.
    for (std::size_t i = 0; i < workspace.groups.size(); ++i) {
        const auto& group = workspace.groups[i];
        BRIVANTA_TRY_VOID(upsert.bind(1, std::string_view(group.id))
                              .bind(2, static_cast<std::int64_t>(i))
                              .bind(3, std::string_view(group.name))
                              .run());
        BRIVANTA_TRY_VOID(upsert.reset());
    }
    return {};
}

// Splits each pin over two tables: pin_items holds the metadata and the columns derived from it,
// pin_documents the large documents. The item is written first because the document row refers to
// it by pin_id.
core::Result<void> save_pins(LibraryDatabase& database, const WireWorkspace& workspace) {
    BRIVANTA_TRY(auto item, database.prepare(
        "INSERT INTO pin_items(id, position, group_id, status, metadata_json, has_text, has_raster, preview_text) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(id) DO UPDATE SET position=excluded.position, "
        "group_id=excluded.group_id, status=excluded.status, metadata_json=excluded.metadata_json, "
        "has_text=excluded.has_text, has_raster=excluded.has_raster, preview_text=excluded.preview_text "
        "WHERE position IS NOT excluded.position OR group_id IS NOT excluded.group_id OR "
        "status IS NOT excluded.status OR metadata_json IS NOT excluded.metadata_json OR "
        "has_text IS NOT excluded.has_text OR has_raster IS NOT excluded.has_raster OR "
        "preview_text IS NOT excluded.preview_text"));
    BRIVANTA_TRY(auto documents, database.prepare(
        "INSERT INTO pin_documents(pin_id, document_json) VALUES(?1, ?2) ON CONFLICT(pin_id) DO UPDATE SET "
        "document_json=excluded.document_json WHERE document_json IS NOT excluded.document_json"));
    for (std::size_t i = 0; i < workspace.pins.size(); ++i) {
        const WirePin& pin = workspace.pins[i];
        const std::string documents_json = pin_documents_json(pin);
        // The limit applies to the three documents of one pin together, as JSON, and a size equal
        // to the limit passes. Loading applies the same comparison, so a pin accepted here is not
        // refused for its size later.
        if (documents_json.size() > kMaxPinDocumentsBytes)
            return std::unexpected(workspace_fault("单张贴图文档超过大小限制"));
        // The metadata is written from a copy without the documents, so they are not stored twice.
        // read_stored_pin_row puts them back from document_json.
        WirePin bare = pin;
        bare.text_document.reset();
        bare.raster_document.reset();
        bare.processing_history.reset();
        const std::string metadata = write_wire_pin(bare);
        // May be empty although has_text is 1, when the text document holds nothing but white
        // space; the column is then NULL.
        const auto preview = pin_preview_text(pin);
        BRIVANTA_TRY_VOID(item.bind(1, std::string_view(pin.id))
                              .bind(2, static_cast<std::int64_t>(i))
                              .bind(3, std::string_view(pin.group_id))
                              .bind(4, std::string_view(pin.status))
                              .bind(5, std::string_view(metadata))
                              .bind(6, std::int64_t{pin.text_document.has_value()})
                              .bind(7, std::int64_t{pin.raster_document.has_value()})
                              .bind(8, preview ? std::optional<std::string_view>(*preview) : std::nullopt)
                              .run());
        BRIVANTA_TRY_VOID(item.reset());
        BRIVANTA_TRY_VOID(documents.bind(1, std::string_view(pin.id)).bind(2, std::string_view(documents_json)).run());
        BRIVANTA_TRY_VOID(documents.reset());
    }
    return {};
}

core::Result<void> save_meta(LibraryDatabase& database, const WireWorkspace& workspace) {
    // There is a single meta row, with singleton 1. schema_version and legacy_imported are set
    // when it is first inserted and are absent from the update list, so a later save leaves them
    // as they are.
    BRIVANTA_TRY(auto upsert, database.prepare(
        "INSERT INTO pin_meta(singleton, schema_version, layout_version, current_group, restore_on_startup, "
        "revision, legacy_imported) VALUES(1, 1, ?1, ?2, ?3, ?4, 1) ON CONFLICT(singleton) DO UPDATE SET "
        "layout_version=excluded.layout_version, current_group=excluded.current_group, "
        "restore_on_startup=excluded.restore_on_startup, revision=excluded.revision WHERE "
        "layout_version IS NOT excluded.layout_version OR current_group IS NOT excluded.current_group OR "
        "restore_on_startup IS NOT excluded.restore_on_startup OR revision IS NOT excluded.revision"));
    // Stored as text because SQLite integers are signed 64-bit: a revision above
    // 9223372036854775807 would not fit.
    const std::string revision = std::to_string(workspace.revision);
    return upsert.bind(1, static_cast<std::int64_t>(workspace.version))
        .bind(2, std::string_view(workspace.current_group))
        .bind(3, std::int64_t{workspace.restore_on_startup})
        .bind(4, std::string_view(revision))
        .run();
}

constexpr std::string_view kDefaultGroupId = "0";

// The meta row's values into `stored`; a value that does not read gets a working one and the
// reason is noted. False when there is no row.
core::Result<bool> load_meta(LibraryDatabase& database, StoredWorkspace& stored) {
    // SQLite can hold a value of another type than the column declares, and reading it as a number
    // or text converts it silently. The typeof columns reveal the stored type before a converted
    // value is believed.
    BRIVANTA_TRY(auto meta, database.prepare(
                                "SELECT layout_version, current_group, restore_on_startup, revision, typeof(layout_version), "
                                "typeof(current_group), typeof(restore_on_startup) FROM pin_meta WHERE singleton=1"));
    BRIVANTA_TRY(const bool row, meta.step());
    if (!row) return false;
    WireWorkspace& workspace = stored.workspace;
    // Keeps the first reason only; later ones still get a working value but do not replace it.
    const auto damaged = [&](std::string_view reason) {
        if (!stored.damaged_meta) stored.damaged_meta = workspace_fault(reason).message();
    };
    const std::int64_t layout = meta.column_int(0);
    // The range is checked on the 64-bit value before narrowing. 4294967296, for instance, would
    // otherwise become version 0 in the cast.
    if (meta.column_text(4) != "integer" || layout < 0 || layout > UINT32_MAX) {
        damaged("贴图工作区版本超出范围");
        workspace.version = kWorkspaceLayoutVersion;
    } else {
        workspace.version = static_cast<std::uint32_t>(layout);
    }
    workspace.current_group = meta.column_text(5) == "text" ? meta.column_text(1) : std::string(kDefaultGroupId);
    if (meta.column_text(5) != "text") damaged("默认分组或当前分组缺失");
    // A flag of the wrong type counts as on, so damage here does not stop pins from being restored
    // at start-up. Among integers, only 0 means off.
    workspace.restore_on_startup = meta.column_text(6) != "integer" || meta.column_int(2) != 0;
    if (meta.column_text(6) != "integer") damaged("贴图工作区启动恢复标志无效");
    // No typeof test here, since the text form decides: an integer cell 7 reads as "7" and is
    // accepted. A value that does not parse becomes 0.
    if (auto revision = parse_revision(meta.column_text(3))) {
        workspace.revision = *revision;
    } else {
        if (!stored.damaged_meta) stored.damaged_meta = revision.error().message();
        workspace.revision = 0;
    }
    return true;
}

// The group rows in order: healthy ones to the workspace, the others to `damaged_groups`. The
// default group is always there (as new when its row is gone or damaged), and a current group
// that is not among the healthy ones gives way to it.
core::Result<void> load_groups(LibraryDatabase& database, StoredWorkspace& stored) {
    // The rowid is read as well because a damaged row may have an id that cannot be used to find
    // it again.
    BRIVANTA_TRY(auto select, database.prepare(
                                  "SELECT rowid, id, name, typeof(id), typeof(name) FROM pin_groups ORDER BY position"));
    WireWorkspace& workspace = stored.workspace;
    std::set<std::string, std::less<>> seen;
    while (true) {
        BRIVANTA_TRY(const bool row, select.step());
        if (!row) break;
        WireGroup group{select.column_text(1), select.column_text(2)};
        // The types are tested before check_pin_group, which sees only the converted text and
        // could not tell a number from a name.
        core::Result<void> checked = select.column_text(3) != "text"   ? std::unexpected(workspace_fault("贴图分组标识无效"))
                                     : select.column_text(4) != "text" ? std::unexpected(workspace_fault("贴图分组名称不是文字"))
                                                                       : check_pin_group(group);
        // With equal ids, the row with the lower position wins and the later one is set aside.
        if (checked && seen.contains(group.id)) checked = std::unexpected(workspace_fault("贴图分组标识重复"));
        if (checked) {
            seen.insert(group.id);
            workspace.groups.push_back(std::move(group));
        } else {
            stored.damaged_groups.push_back({select.column_int(0), std::move(group.id), checked.error().message()});
        }
    }
    // The replacement goes to the front, ahead of the groups already read. It is not added to
    // `seen`, which is why the test below names the default group separately.
    if (!seen.contains(kDefaultGroupId)) workspace.groups.insert(workspace.groups.begin(), default_pin_workspace().groups[0]);
    if (workspace.current_group != kDefaultGroupId && !seen.contains(workspace.current_group)) {
        if (!stored.damaged_meta) stored.damaged_meta = workspace_fault("默认分组或当前分组缺失").message();
        workspace.current_group = std::string(kDefaultGroupId);
    }
    return {};
}

// The record of the current row (rowid, id, group_id, status, metadata_json, document_json); a
// document cell over the limit is refused by its size, without being copied.
core::Result<WirePin> read_pin_row(const Statement& row) {
    // The cell is NULL when the pin has no document row, and also when the load asked for no
    // documents.
    if (!row.column_is_null(5) && row.column_bytes(5) > kMaxPinDocumentsBytes)
        return std::unexpected(workspace_fault("单张贴图文档超过大小限制"));
    return read_stored_pin_row({.id = row.column_text(1),
                                .group_id = row.column_text(2),
                                .status = row.column_text(3),
                                .metadata_json = row.column_text(4),
                                .document_json = row.column_is_null(5) ? std::nullopt
                                                                       : std::optional(row.column_text(5))});
}

// The rows in order, each checked on its own and against the ones before it: healthy records go
// to the workspace, the others to `damaged`.
core::Result<void> load_pins(LibraryDatabase& database, WithDocuments documents, StoredWorkspace& stored) {
    // The query without documents selects NULL in their place, so both have the same six columns
    // and read_pin_row serves either.
    const std::string_view sql =
        documents == WithDocuments::yes
            ? "SELECT i.rowid, i.id, i.group_id, i.status, i.metadata_json, d.document_json FROM pin_items i "
              "LEFT JOIN pin_documents d ON d.pin_id = i.id ORDER BY i.position"
            : "SELECT rowid, id, group_id, status, metadata_json, NULL FROM pin_items ORDER BY position";
    BRIVANTA_TRY(auto pins, database.prepare(sql));
    // Built from the healthy groups, so load_groups must have run on `stored` before this.
    PinRecordChecks checks(stored.workspace.groups);
    // A pin naming one of these groups is moved to the default group before it is admitted;
    // otherwise the check would meet a group it was not given.
    std::set<std::string, std::less<>> set_aside_groups;
    for (const auto& group : stored.damaged_groups) set_aside_groups.insert(group.id);
    // Tells the check whether missing documents mean that the pin has none or merely that they
    // were not read.
    const RecordDocuments checked = documents == WithDocuments::yes ? RecordDocuments::loaded : RecordDocuments::absent;
    while (true) {
        BRIVANTA_TRY(const bool row, pins.step());
        if (!row) return {};
        auto pin = read_pin_row(pins);
        // The pins of a damaged group are sound themselves: they stay, in the default group.
        if (pin && set_aside_groups.contains(pin->group_id)) pin->group_id = std::string(kDefaultGroupId);
        auto admitted = pin ? checks.admit(*pin, checked) : core::Result<void>(std::unexpected(pin.error()));
        if (admitted) {
            stored.workspace.pins.push_back(std::move(*pin));
        } else {
            // Keeps just the rowid, the id and the reason. The cells stay in the table until a
            // save copies them aside.
            stored.damaged.push_back({pins.column_int(0), pins.column_text(1), admitted.error().message()});
        }
    }
}

// Moves the rows out of `pin_items` (their documents go with them by the cascade) into the table
// of set-aside records, cells copied as stored; the table is made the first time it is needed.
core::Result<void> set_aside_rows(LibraryDatabase& database, const std::vector<DamagedPinRow>& rows) {
    // The copied columns are declared without a type, so SQLite applies no conversion and a number
    // stored where text was expected stays a number.
    BRIVANTA_TRY_VOID(database.execute(
        "CREATE TABLE IF NOT EXISTS pin_damaged_items(set_aside_ms INTEGER NOT NULL, reason TEXT NOT NULL, "
        "id, group_id, status, metadata_json, document_json)"));
    // The LEFT JOIN keeps a pin that has no document row; an inner join would copy nothing for it,
    // and the delete that follows would lose it.
    BRIVANTA_TRY(auto copy, database.prepare(
        "INSERT INTO pin_damaged_items SELECT ?1, ?2, i.id, i.group_id, i.status, i.metadata_json, "
        "d.document_json FROM pin_items i LEFT JOIN pin_documents d ON d.pin_id = i.id WHERE i.rowid = ?3"));
    BRIVANTA_TRY(auto remove, database.prepare("DELETE FROM pin_items WHERE rowid = ?1"));
    // Taken once, so the rows set aside by one save share a timestamp and can be recognised as a
    // batch.
    const auto now = static_cast<std::int64_t>(now_unix_ms());
    for (const auto& row : rows) {
        // Copy first, then delete: removing the item also removes its document, which the copy
        // still has to read.
        BRIVANTA_TRY_VOID(copy.bind(1, now).bind(2, std::string_view(row.reason.zh)).bind(3, row.rowid).run());
        BRIVANTA_TRY_VOID(copy.reset());
        BRIVANTA_TRY_VOID(remove.bind(1, row.rowid).run());
        BRIVANTA_TRY_VOID(remove.reset());
    }
    return {};
}

// Copies the group rows, cells as stored, into the table of set-aside groups; they leave
// `pin_groups` once no pin row names them any more (`drop_groups`).
core::Result<void> set_aside_groups(LibraryDatabase& database, const std::vector<DamagedGroupRow>& groups) {
    BRIVANTA_TRY_VOID(database.execute(
        "CREATE TABLE IF NOT EXISTS pin_damaged_groups(set_aside_ms INTEGER NOT NULL, reason TEXT NOT NULL, "
        "id, position, name)"));
    BRIVANTA_TRY(auto copy, database.prepare(
        "INSERT INTO pin_damaged_groups SELECT ?1, ?2, id, position, name FROM pin_groups WHERE rowid = ?3"));
    const auto now = static_cast<std::int64_t>(now_unix_ms());
    for (const auto& group : groups) {
        BRIVANTA_TRY_VOID(copy.bind(1, now).bind(2, std::string_view(group.reason.zh)).bind(3, group.rowid).run());
        BRIVANTA_TRY_VOID(copy.reset());
    }
    return {};
}

// Deletes the set-aside group rows, except one the save has just written over with a healthy
// group of the same id (the default group).
core::Result<void> drop_groups(LibraryDatabase& database, const std::vector<DamagedGroupRow>& groups,
                               const std::set<std::string_view>& kept) {
    BRIVANTA_TRY(auto remove, database.prepare("DELETE FROM pin_groups WHERE rowid = ?1"));
    for (const auto& group : groups) {
        // Example: the stored group "0" has a damaged name. save_groups updates that very row
        // through the conflict on its id, so the rowid noted earlier now belongs to the healthy
        // group and must stay.
        if (kept.contains(group.id)) continue;
        BRIVANTA_TRY_VOID(remove.bind(1, group.rowid).run());
        BRIVANTA_TRY_VOID(remove.reset());
    }
    return {};
}

// Copies the meta row's cells as stored before the save writes working values over them.
core::Result<void> set_aside_meta(LibraryDatabase& database, const core::BilingualText& reason) {
    BRIVANTA_TRY_VOID(database.execute(
        "CREATE TABLE IF NOT EXISTS pin_damaged_meta(set_aside_ms INTEGER NOT NULL, reason TEXT NOT NULL, "
        "layout_version, current_group, restore_on_startup, revision)"));
    // The reason and time are bound while the four cells are copied within SQL, so they do not
    // pass through C++ types on the way.
    BRIVANTA_TRY(auto copy, database.prepare(
        "INSERT INTO pin_damaged_meta SELECT ?1, ?2, layout_version, current_group, restore_on_startup, revision "
        "FROM pin_meta WHERE singleton=1"));
    return copy.bind(1, static_cast<std::int64_t>(now_unix_ms())).bind(2, std::string_view(reason.zh)).run();
}

}  // namespace

core::Result<WirePin> read_stored_pin_row(const StoredPinRow& row) {
    auto pin = read_wire_pin(row.metadata_json);
    if (!pin) return std::unexpected(read_error(pin.error()));
    // id, group and status are stored twice, as columns and inside the JSON, and save_pins writes
    // both from the same pin. A difference therefore means that one side was changed separately,
    // and the row is refused rather than one side being preferred.
    if (pin->id != row.id || pin->group_id != row.group_id || pin->status != row.status)
        return std::unexpected(workspace_fault("贴图数据库管理字段不一致"));
    // Without a document cell the three document fields are left as the metadata gave them.
    if (row.document_json) {
        // read_pin_row has already measured the cell; this covers a row that was built in another
        // way.
        if (row.document_json->size() > kMaxPinDocumentsBytes)
            return std::unexpected(workspace_fault("单张贴图文档超过大小限制"));
        auto documents = read_documents(*row.document_json);
        if (!documents) return std::unexpected(read_error(documents.error()));
        pin->text_document = std::move(documents->text);
        pin->raster_document = std::move(documents->raster);
        pin->processing_history = std::move(documents->processing);
    }
    return std::move(*pin);
}

core::Result<std::uint64_t> parse_revision(std::string_view text) {
    // std::from_chars does not accept a plus sign, so one is dropped here. "+7" reads as 7, while
    // "++7" still fails on the second sign.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "7a" stops before the end and fails, and
    // 18446744073709551616 is reported as out of range. The test for empty text comes first
    // because text[0] may not be read without it.
    if (text.empty() || text[0] == '-' || error != std::errc{} || end != text.data() + text.size())
        return std::unexpected(workspace_fault("工作区版本计数不是无符号 64 位十进制整数"));
    return value;
}

Documents documents_of(const WirePin& pin) {
    return {.text = pin.text_document, .raster = pin.raster_document, .processing = pin.processing_history};
}

// This is the exact text that save_pins stores and measures against the size limit.
std::string pin_documents_json(const WirePin& pin) { return core::json::write_text(documents_of(pin)); }

// Joins the trimmed texts of the pin's text document, one per line, and cuts the result to 240
// characters. The pieces are views into `pin`, copied only when they are joined.
std::optional<std::string> pin_preview_text(const WirePin& pin) {
    if (!pin.text_document) return std::nullopt;
    std::vector<std::string_view> pieces;
    for (const auto& object : pin.text_document->objects) pieces.push_back(trim_white(object.text));
    if (const auto& mixed = pin.text_document->mixed_document) {
        for (const auto& object : mixed->objects) {
            // A mixed document can hold objects of other tools, so only those of the text tool
            // count; the objects in the loop above are taken without such a test.
            if (object.tool == "text") pieces.push_back(trim_white(object.text));
        }
    }
    std::string preview;
    for (const auto piece : pieces) {
        // Empty pieces are skipped before the separator is added, so "a", "" and "b" give two
        // lines with no blank one between them.
        if (piece.empty()) continue;
        if (!preview.empty()) preview += '\n';
        preview += piece;
    }
    // Keep whole characters: cut before the first byte that starts character 241.
    std::size_t characters = 0;
    // Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx. With
    // 241 characters of three bytes each, the last one starts at byte 720, so the text is cut to
    // 720 bytes. The newlines between pieces count as characters too.
    for (std::size_t i = 0; i < preview.size(); ++i) {
        if ((static_cast<unsigned char>(preview[i]) & 0xC0) == 0x80) continue;
        if (++characters > kPreviewCharacters) {
            preview.resize(i);
            break;
        }
    }
    // Gives no preview rather than an empty one, so the column holds NULL when there is nothing to
    // show.
    if (preview.empty()) return std::nullopt;
    return preview;
}

// Takes a transaction so that the separate selects see one state of the database. The result of a
// load without documents must not be saved as it is: save_pins would write the missing documents
// over the stored ones.
core::Result<StoredWorkspace> load_pin_workspace_rows(Transaction& transaction, WithDocuments documents) {
    LibraryDatabase& database = transaction.database();
    StoredWorkspace stored;
    BRIVANTA_TRY(const bool meta, load_meta(database, stored));
    // A missing meta row is an error here, not an empty workspace; saving, in contrast, accepts it
    // and inserts the row.
    if (!meta) return std::unexpected(workspace_fault("贴图数据库缺少 pin_meta 行"));
    BRIVANTA_TRY_VOID(load_groups(database, stored));
    BRIVANTA_TRY_VOID(load_pins(database, documents, stored));
    return stored;
}

core::Result<SetAsideRows> save_pin_workspace_rows(Transaction& transaction, const WireWorkspace& workspace) {
    LibraryDatabase& database = transaction.database();
    // The stored meta row and groups as a load sees them: what it passes over is copied aside
    // before the upserts below write over it.
    StoredWorkspace rows;
    BRIVANTA_TRY(const bool meta, load_meta(database, rows));
    BRIVANTA_TRY_VOID(load_groups(database, rows));
    // Without a meta row, load_groups may still have noted a reason about the current group. It is
    // dropped then, because there are no cells to copy aside.
    SetAsideRows set_aside{.pins = {}, .groups = rows.damaged_groups, .meta = meta ? rows.damaged_meta : std::nullopt};
    if (!set_aside.groups.empty()) BRIVANTA_TRY_VOID(set_aside_groups(database, set_aside.groups));
    if (set_aside.meta) BRIVANTA_TRY_VOID(set_aside_meta(database, *set_aside.meta));
    // Groups are written before the pins that name them, and surplus groups are deleted only after
    // the pins are saved. A pin moved out of a deleted group still names it in its stored row
    // until save_pins has run.
    BRIVANTA_TRY_VOID(save_groups(database, workspace));
    // The set holds views into `workspace`, which stays unchanged for the whole save.
    std::set<std::string_view> pin_ids;
    for (const auto& pin : workspace.pins) pin_ids.insert(pin.id);
    // A record no load returns is never in a workspace being saved, so it is among the stale rows:
    // those the load would pass over are set aside before the rest are deleted. Stale rows are
    // rare (a deletion, a trim, a damaged record), so the rows are read again only then.
    BRIVANTA_TRY(const auto stored, stored_ids(database, "SELECT id FROM pin_items"));
    if (std::ranges::any_of(stored, [&](const std::string& id) { return !pin_ids.contains(id); })) {
        // Read with documents, since a record may be damaged only there. Of this second read just
        // the damaged list is used; the healthy pins it collects are discarded.
        BRIVANTA_TRY_VOID(load_pins(database, WithDocuments::yes, rows));
        set_aside.pins = std::move(rows.damaged);
        if (!set_aside.pins.empty()) BRIVANTA_TRY_VOID(set_aside_rows(database, set_aside.pins));
    }
    // What is stale now was readable and has been removed on purpose. If a, b and c are stored, c
    // is damaged and the workspace holds only a, then c was moved aside above and b is deleted
    // here.
    BRIVANTA_TRY_VOID(delete_stale(database, "SELECT id FROM pin_items", "DELETE FROM pin_items WHERE id=?1", pin_ids));
    BRIVANTA_TRY_VOID(save_pins(database, workspace));
    std::set<std::string_view> group_ids;
    for (const auto& group : workspace.groups) group_ids.insert(group.id);
    // Works by rowid and so also reaches damaged rows whose id is not usable text; the next call
    // removes healthy groups that are no longer in the workspace, by id.
    BRIVANTA_TRY_VOID(drop_groups(database, set_aside.groups, group_ids));
    BRIVANTA_TRY_VOID(
        delete_stale(database, "SELECT id FROM pin_groups", "DELETE FROM pin_groups WHERE id=?1", group_ids));
    BRIVANTA_TRY_VOID(save_meta(database, workspace));
    return set_aside;
}

}  // namespace brivanta::pin
