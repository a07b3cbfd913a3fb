/*
 * Loads, lists and saves the pin workspace. Each of these prepares the database first and does its
 * row work inside one transaction. A full load takes rows to wire form, then through the version
 * check and the validation. A save puts the incoming text through the same checks before it opens
 * the database, so text that fails them starts no write. The listing leaves documents out and
 * joins each record by id with summary columns read in the same transaction.
 */
#include "pin/workspace/workspace_store.hpp"

#include <map>

#include "pin/workspace/damage_notices.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_tables.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_rows.hpp"

namespace brivanta::pin {
namespace {

struct SummaryColumns {
    bool has_text = false;
    bool has_raster = false;
    std::optional<std::string> preview_text;
};

// Column numbers follow the order of the SELECT list, so the two change together. The caller keeps
// its read transaction open around this call, so that these rows and the records they are joined
// to come from one snapshot.
core::Result<std::map<std::string, SummaryColumns, std::less<>>> summary_columns(LibraryDatabase& database) {
    BRIVANTA_TRY(auto select, database.prepare("SELECT id, has_text, has_raster, preview_text FROM pin_items"));
    std::map<std::string, SummaryColumns, std::less<>> columns;
    while (true) {
        BRIVANTA_TRY(const bool row, select.step());
        if (!row) return columns;
        columns[select.column_text(0)] = {
            .has_text = select.column_int(1) != 0,
            .has_raster = select.column_int(2) != 0,
            .preview_text = select.column_is_null(3) ? std::nullopt : std::optional(select.column_text(3))};
    }
}

}  // namespace

core::Result<PinWorkspace> open_and_load_pin_workspace(const std::filesystem::path& root) {
    BRIVANTA_TRY(auto database, create_pin_schema(root));
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::read));
    BRIVANTA_TRY(auto rows, load_pin_workspace_rows(transaction, WithDocuments::yes));
    BRIVANTA_TRY(auto workspace, check_wire_workspace_version(std::move(rows.workspace)));
    BRIVANTA_TRY_VOID(validate_pin_workspace(workspace));
    BRIVANTA_TRY_VOID(transaction.commit());
    return workspace;
}

core::Result<std::string> check_pin_document_size(const PinWorkspace& workspace) {
    BRIVANTA_TRY_VOID(validate_pin_workspace(workspace));
    for (const auto& pin : workspace.pins) {
        // Measured in bytes of the JSON text, not characters: exactly 524,288 passes, one more
        // fails the whole call.
        if (pin_documents_json(pin).size() > kMaxPinDocumentsBytes)
            return std::unexpected(workspace_fault("单张贴图文档超过大小限制"));
    }
    return core::json::write_text(to_wire_workspace(workspace));
}

core::Result<void> save_pin_workspace_transaction(const std::filesystem::path& root, std::string_view text) {
    auto wire = read_wire_workspace(text);
    // A text that cannot be read is reported as a workspace fault carrying the reader's own
    // message.
    if (!wire) return std::unexpected(workspace_fault(wire.error().text()));
    BRIVANTA_TRY(const auto workspace, check_wire_workspace_version(std::move(*wire)));
    BRIVANTA_TRY_VOID(validate_pin_workspace(workspace));
    BRIVANTA_TRY(auto database, create_pin_schema(root));
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::write));
    // The rows are written from the checked workspace turned back into wire form, not from the
    // text as it came in.
    BRIVANTA_TRY(const auto set_aside, save_pin_workspace_rows(transaction, to_wire_workspace(workspace)));
    BRIVANTA_TRY_VOID(transaction.commit());
    // Only after the commit: had it failed, the rows would not have moved and the report would be
    // untrue.
    report_set_aside_rows(root, set_aside);
    return {};
}

core::Result<PinWorkspaceSummary> open_and_load_pin_summaries(const std::filesystem::path& root) {
    BRIVANTA_TRY(auto database, create_pin_schema(root));
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::read));
    BRIVANTA_TRY(auto rows, load_pin_workspace_rows(transaction, WithDocuments::no));
    BRIVANTA_TRY(auto workspace, check_wire_workspace_version(std::move(rows.workspace)));
    BRIVANTA_TRY(auto columns, summary_columns(database));
    BRIVANTA_TRY_VOID(transaction.commit());
    PinWorkspaceSummary summary{.groups = std::move(workspace.groups),
                                .current_group = std::move(workspace.current_group),
                                .revision = workspace.revision,
                                .restore_on_startup = workspace.restore_on_startup,
                                .pins = {}};
    // The rows' own checks (id, window values, exact-capture size) ran as they were read.
    for (auto& record : workspace.pins) {
        // Looked up before the record is moved into the summary, since its id moves with it. An id
        // without columns fails the whole listing.
        const auto found = columns.find(record.id);
        if (found == columns.end()) return std::unexpected(workspace_fault("贴图摘要缺少来源字段"));
        summary.pins.push_back({.record = std::move(record),
                                .has_text = found->second.has_text,
                                .has_raster = found->second.has_raster,
                                .preview_text = std::move(found->second.preview_text)});
    }
    return summary;
}

}  // namespace brivanta::pin
