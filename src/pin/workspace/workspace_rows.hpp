#pragma once

#include <optional>
#include <string>

#include "core/error.hpp"
#include "pin/documents.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

// The largest `Documents` text of one pin, on writing and on reading.
inline constexpr std::size_t kMaxPinDocumentsBytes = 524'288;

enum class WithDocuments : std::uint8_t { no, yes };

// The rows as one `WireWorkspace`, inside the caller's transaction. Without documents the
// `pin_documents` table is not read at all.
core::Result<WireWorkspace> load_pin_workspace_rows(Transaction& transaction, WithDocuments documents);

// Brings the rows to `workspace` by differences: every upsert changes a row only where a value
// differs and only stale rows are deleted, so a save after one edit writes that record's row and
// the meta row. Inside the caller's write transaction.
core::Result<void> save_pin_workspace_rows(Transaction& transaction, const WireWorkspace& workspace);

// The documents of a record as its `pin_documents` cell holds them.
Documents documents_of(const WirePin& pin);
std::string pin_documents_json(const WirePin& pin);

// Up to 240 characters of a text pin's texts, one per line; none when it has no text.
std::optional<std::string> pin_preview_text(const WirePin& pin);

// The revision text: decimal digits with an optional leading "+", fitting 64 unsigned bits.
core::Result<std::uint64_t> parse_revision(std::string_view text);

}  // namespace brivanta::pin
