/*
 * Changes single pin rows in the database without loading the whole workspace. Each public
 * operation that takes a root opens the database through create_pin_schema, begins a write
 * transaction, changes the rows it needs, advances the revision if something changed, and commits.
 * The helpers that take a Transaction do not commit; that stays with whoever began it.
 */
#include "pin/workspace/record_updates.hpp"

#include <cmath>
#include <limits>

#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_tables.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_rows.hpp"

namespace brivanta::pin {
namespace {

// A zoom compares as changed when either side is not a number.
bool same_zoom(float a, float b) { return !std::isnan(a) && !std::isnan(b) && a == b; }

// Image adjustments are not compared here, because write_pin_window_state has already returned
// when they differ.
bool same_window_values(const WirePin& stored, const WireState& state, const WirePlacement& placement,
                        WindowSizing sizing) {
    const WireState& old = stored.state;
    return same_zoom(old.zoom, state.zoom) && same_zoom(old.normal_zoom, state.normal_zoom) &&
           old.opacity == state.opacity && old.locked == state.locked && old.topmost == state.topmost &&
           old.show_drop_shadow == state.show_drop_shadow && old.thumbnail == state.thumbnail &&
           stored.placement == placement && stored.window_sizing == sizing;
}

}  // namespace

core::Result<WirePin> read_pin_metadata_json(Transaction& transaction, std::string_view id) {
    BRIVANTA_TRY(auto select, transaction.database().prepare("SELECT metadata_json FROM pin_items WHERE id=?1"));
    BRIVANTA_TRY(const bool row, select.bind(1, id).step());
    if (!row) return std::unexpected(workspace_fault("贴图记录不存在"));
    auto pin = read_wire_pin(select.column_text(0));
    if (!pin) return std::unexpected(workspace_fault(pin.error().text()));
    // The id stands both in the row's key and inside the JSON; a mismatch is refused, or a later
    // update would go to the wrong row.
    if (pin->id != id) return std::unexpected(workspace_fault("贴图数据库记录标识不一致"));
    return std::move(*pin);
}

// Touches the JSON column alone, so a new status must not be stored this way: the row's own status
// column would keep the old value. The row must exist already, as it does when the record was read
// in the same transaction.
core::Result<void> update_pin_metadata_json(Transaction& transaction, const WirePin& pin) {
    BRIVANTA_TRY(auto update, transaction.database().prepare("UPDATE pin_items SET metadata_json=?1 WHERE id=?2"));
    const std::string metadata = write_wire_pin(pin);
    BRIVANTA_TRY_VOID(update.bind(1, std::string_view(metadata)).bind(2, std::string_view(pin.id)).run());
    return bump_workspace_revision(transaction);
}

core::Result<void> bump_workspace_revision(Transaction& transaction) {
    LibraryDatabase& database = transaction.database();
    BRIVANTA_TRY(auto select, database.prepare("SELECT revision FROM pin_meta WHERE singleton=1"));
    BRIVANTA_TRY(const bool row, select.step());
    if (!row) return std::unexpected(workspace_fault("贴图数据库缺少 pin_meta 行"));
    // The revision is kept as decimal text, which holds the full unsigned 64-bit range where an
    // SQLite integer is signed. For example "41" becomes "42", and 18446744073709551615 is refused
    // rather than wrapped to 0.
    BRIVANTA_TRY(const std::uint64_t revision, parse_revision(select.column_text(0)));
    if (revision == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected(workspace_fault("工作区版本计数溢出"));
    BRIVANTA_TRY(auto update, database.prepare("UPDATE pin_meta SET revision=?1 WHERE singleton=1"));
    const std::string next = std::to_string(revision + 1);
    return update.bind(1, std::string_view(next)).run();
}

core::Result<std::int64_t> delete_pin_items(const std::filesystem::path& root, std::span<const std::string> ids) {
    if (ids.empty()) return 0;
    BRIVANTA_TRY(auto database, create_pin_schema(root));
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::write));
    BRIVANTA_TRY(auto remove, database.prepare("DELETE FROM pin_items WHERE id=?1"));
    std::int64_t total = 0;
    for (const auto& id : ids) {
        BRIVANTA_TRY_VOID(remove.bind(1, std::string_view(id)).run());
        // An unknown id, or the second copy of a repeated one, matches no row and adds 0.
        total += database.changes();
        BRIVANTA_TRY_VOID(remove.reset());
    }
    // One call advances the revision once however many rows went: deleting three pins takes it
    // from 7 to 8, and deleting none leaves it at 7.
    if (total > 0) BRIVANTA_TRY_VOID(bump_workspace_revision(transaction));
    BRIVANTA_TRY_VOID(transaction.commit());
    return total;
}

core::Result<void> write_pin_interactive_state(const std::filesystem::path& root, std::string_view id, bool locked,
                                               bool click_through) {
    BRIVANTA_TRY(auto database, create_pin_schema(root));
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::write));
    BRIVANTA_TRY(auto pin, read_pin_metadata_json(transaction, id));
    // A closed record is an error here, not a silent skip, so the caller learns that the flags
    // were not stored.
    if (pin.status != kPinStatusActive) return std::unexpected(workspace_fault("贴图活动记录不存在，交互状态未保存"));
    if (pin.state.locked != locked || pin.click_through != click_through) {
        pin.state.locked = locked;
        pin.click_through = click_through;
        BRIVANTA_TRY_VOID(update_pin_metadata_json(transaction, pin));
    }
    return transaction.commit();
}

core::Result<bool> write_pin_window_state(const std::filesystem::path& root, std::string_view id,
                                          const WireState& state, const WirePlacement& placement,
                                          SizingChoice sizing) {
    BRIVANTA_TRY(auto database, create_pin_schema(root));
    BRIVANTA_TRY(auto transaction, Transaction::begin(database, TransactionMode::write));
    BRIVANTA_TRY(auto pin, read_pin_metadata_json(transaction, id));
    // Returns before any write and without a commit, which tells the caller that a save with a new
    // snapshot is needed.
    if (adjustments_of(pin.state) != adjustments_of(state)) return false;
    // The cast relies on general and exact_capture having the same numbers as their WindowSizing
    // counterparts; keep has to be handled before it.
    const WindowSizing resolved =
        sizing == SizingChoice::keep ? pin.window_sizing : static_cast<WindowSizing>(sizing);
    // Runs on the resolved sizing, so a save with keep still tests the new placement against the
    // stored sizing.
    BRIVANTA_TRY_VOID(check_exact_capture_size(resolved, placement));
    // An unchanged window leaves updated_ms and the revision alone but still returns true.
    if (!same_window_values(pin, state, placement, resolved)) {
        pin.state = state;
        pin.placement = placement;
        pin.window_sizing = resolved;
        pin.updated_ms = now_unix_ms();
        BRIVANTA_TRY_VOID(update_pin_metadata_json(transaction, pin));
    }
    BRIVANTA_TRY_VOID(transaction.commit());
    return true;
}

}  // namespace brivanta::pin
