#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"

#include "core/error.hpp"
#include "pin/documents.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

// The largest `Documents` text of one pin, on writing and on reading.
inline constexpr std::size_t kMaxPinDocumentsBytes = 524'288;

enum class WithDocuments : std::uint8_t { no, yes };

// One `pin_items` row with its `pin_documents` cell, as stored.
struct StoredPinRow {
    std::string id;
    std::string group_id;
    std::string status;
    std::string metadata_json;
    std::optional<std::string> document_json;  // none: no documents row, or not read
};

// The record a row holds: its metadata read as a `WirePin`, the managed columns equal to the
// record's id, group and status, and its documents (at most 524,288 bytes) read in. Any bytes end
// in a record or in the reason it cannot be one.
core::Result<WirePin> read_stored_pin_row(const StoredPinRow& row);

// A row the load passed over: it does not read, or its record breaks a rule of its own or
// clashes with a record before it. `rowid` names it even when its id column does not.
struct DamagedPinRow {
    std::int64_t rowid = 0;
    std::string id;
    core::BilingualText reason;
};

// A group row the load passed over: its cells are not texts or its id or name breaks the group
// rules. Its pins are kept, in the default group.
struct DamagedGroupRow {
    std::int64_t rowid = 0;
    std::string id;
    core::BilingualText reason;
};

struct StoredWorkspace {
    WireWorkspace workspace;  // the healthy records, in order
    std::vector<DamagedPinRow> damaged;
    std::vector<DamagedGroupRow> damaged_groups;
    // Why values of the meta row were replaced by working ones (revision 0, layout 2, the
    // default group as current group); none when the row read as stored.
    std::optional<core::BilingualText> damaged_meta;
};

// The rows as one `WireWorkspace`, inside the caller's transaction. Without documents the
// `pin_documents` table is not read at all (and the documents' rules are not checked). A damaged
// record or group, or a damaged value of the meta row, is passed over rather than failing the
// whole load; only a missing meta row and a layout version this program does not know fail it.
core::Result<StoredWorkspace> load_pin_workspace_rows(Transaction& transaction, WithDocuments documents);

// What a save moved out of the way: records into `pin_damaged_items`, groups into
// `pin_damaged_groups`, the meta row's old cells into `pin_damaged_meta`.
struct SetAsideRows {
    std::vector<DamagedPinRow> pins;
    std::vector<DamagedGroupRow> groups;
    std::optional<core::BilingualText> meta;
};

// Brings the rows to `workspace` by differences: every upsert changes a row only where a value
// differs and only stale rows are deleted, so a save after one edit writes that record's row and
// the meta row. Inside the caller's write transaction. Rows every load passes over are not lost
// but set aside, cells copied as stored, in tables made the first time they are needed; the
// answer lists them, for the caller to report once the transaction has committed.
core::Result<SetAsideRows> save_pin_workspace_rows(Transaction& transaction, const WireWorkspace& workspace);

// The documents of a record as its `pin_documents` cell holds them.
Documents documents_of(const WirePin& pin);
std::string pin_documents_json(const WirePin& pin);

// Up to 240 characters of a text pin's texts, one per line; none when it has no text.
std::optional<std::string> pin_preview_text(const WirePin& pin);

// The revision text: decimal digits with an optional leading "+", fitting 64 unsigned bits.
core::Result<std::uint64_t> parse_revision(std::string_view text);

}  // namespace brivanta::pin
