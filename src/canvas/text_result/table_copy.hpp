#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "canvas/text_result/result_table.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"

// The table copy of the shown text result: the lookups that tell whether the stored table still
// belongs to what is on screen, the press-and-release gesture on the copy control, and the copy
// command with its status texts.
namespace brivanta::canvas {

// What the lookups read of the capture view.
struct ShownTextResult {
    bool plain_capture = true;  // not pin editing, no view transform, not the image editor
    bool long_clip = false;
    const void* result = nullptr;  // the text result shown, by identity; null without one
    std::optional<render::CaptureContentKey> result_key{};   // the text-result session's
    std::optional<render::CaptureContentKey> current_key{};  // `capture_content_key`
    std::uint64_t owner = 0;                                 // `current_result_owner`
    std::string_view panel_text{};  // the full-text edit's text while it is open, else the result's
};

std::optional<std::string_view> current_table_text(const std::optional<ResultTableState>& table,
                                                   const ShownTextResult& shown);
const ocr::TableGrid* current_table_grid(const std::optional<ResultTableState>& table, const ShownTextResult& shown);
const std::vector<std::uint64_t>* current_table_anchors(const std::optional<ResultTableState>& table,
                                                        const ShownTextResult& shown);

// Which result a command names: kind 0 the text result itself, kind 1 its open full-text edit
// (with the edit's owner value).
struct ResultReference {
    std::uint8_t kind = 0;
    const void* result = nullptr;
    std::uint64_t owner = 0;
    friend bool operator==(const ResultReference&, const ResultReference&) = default;
};

// True when the reference names the shown result in its current form (`edit_owner`: the open
// full-text edit's owner value, none while no edit is open).
bool reference_names_shown(const ResultReference& reference, const void* shown_result,
                           std::optional<std::uint64_t> edit_owner);

struct TableCopySnapshot {
    render::CaptureContentKey key;
    ResultReference reference;
    const void* owner_handle = nullptr;  // the result owner's shared handle, by identity
    bool press = false;
};

// None without a current key.
std::optional<TableCopySnapshot> make_table_copy_snapshot(const std::optional<render::CaptureContentKey>& current_key,
                                                          const ResultReference& reference, const void* owner_handle,
                                                          bool press);
bool table_copy_snapshot_equals(const TableCopySnapshot& a, const TableCopySnapshot& b);

// The pointer at a press or release on the copy control.
struct ControlClick {
    core::PointF position;
    std::uint8_t button = 0;
    std::uint32_t modifiers = 0;
    std::uint8_t click_kind = 0;
    friend bool operator==(const ControlClick&, const ControlClick&) = default;
};

struct TableCopyPress {
    TableCopySnapshot snapshot;
    ControlClick click;
};

// What the press checks besides the snapshots.
struct TableCopyPressFacts {
    bool settled = false;              // no drag, gesture, popup, menu, text edit or pending refresh
    bool recognition_running = false;
    bool window_holds_capture = false;
    bool primary_down = false;         // the primary button (the right one when swapped) is down
    bool on_control = false;
    bool grid_exists = false;          // `current_table_grid` gives a grid
};

// The press record, or none: two snapshots taken at once must agree.
std::optional<TableCopyPress> table_copy_press(const TableCopyPressFacts& facts,
                                               const std::optional<TableCopySnapshot>& first,
                                               const std::optional<TableCopySnapshot>& second, ControlClick click);

// Consumes the press record; true when the release is the press's (same position, button,
// modifiers and click kind) and a fresh snapshot still equals the press's: the table is copied.
bool table_copy_release(std::optional<TableCopyPress>& press, const ControlClick& release,
                        const std::optional<TableCopySnapshot>& fresh);

// The window's clipboard writers: the grid as HTML and tab-separated text, or the text alone.
struct TableCopiers {
    std::function<core::Result<void>(const ocr::TableGrid&, std::string_view tsv)> table;
    std::function<core::Result<void>(std::string_view)> text;
};

struct TableCopyRequest {
    bool plain_settled = false;         // a plain capture, no long-clip document, nothing in progress
    bool mouse_captured = false;        // some window holds the mouse capture
    bool reference_matches = false;     // `reference_names_shown`
    bool input_ready = false;           // keyboard: the overlay is ready; pointer: still on the control
};

enum class TableCopyResult : std::uint8_t { not_handled, nothing, no_table, failed, copied, empty };

// The table copy command: refuses unless the view is settled, does nothing while a window holds
// the mouse capture or the command no longer fits the result, else copies the current grid (or
// its text) and sets the status.
TableCopyResult copy_result_table(const TableCopyRequest& request, const std::optional<ResultTableState>& table,
                                  const ShownTextResult& shown, const TableCopiers& copiers, std::string& status,
                                  std::ostream& diagnostics);

}  // namespace brivanta::canvas
