/*
 * Builds the default workspace, converts between the wire form and PinWorkspace, and finds or
 * reorders records by id. check_wire_workspace_version takes wire data in and to_wire_workspace
 * gives it back. The lookups walk the list in order and stop at the first match.
 */
#include "pin/workspace/pin_workspace.hpp"

#include <algorithm>

#include "pin/workspace/ids.hpp"

namespace brivanta::pin {

PinWorkspace default_pin_workspace() {
    return {.groups = {{"0", "默认"}}, .current_group = "0", .restore_on_startup = true, .revision = 0, .pins = {}};
}

core::Result<PinWorkspace> check_wire_workspace_version(WireWorkspace wire) {
    if (wire.version != 1 && wire.version != 2) {
        return std::unexpected(core::Error::bad_input(
            {"不支持的贴图工作区版本，已保留原文件", "Unsupported pin workspace version; the original file is kept"}));
    }
    // One unknown status refuses the whole workspace, not just its record.
    for (const auto& pin : wire.pins) {
        if (pin.status != kPinStatusActive && pin.status != kPinStatusClosed)
            return std::unexpected(workspace_fault("贴图状态无效"));
    }
    return PinWorkspace{.groups = std::move(wire.groups),
                        .current_group = std::move(wire.current_group),
                        .restore_on_startup = wire.restore_on_startup,
                        .revision = wire.revision,
                        .pins = std::move(wire.pins)};
}

WireWorkspace to_wire_workspace(const PinWorkspace& workspace) {
    // The current layout version goes out whatever came in, so a workspace read as version 1 is
    // written as 2.
    return {.version = kWorkspaceLayoutVersion,
            .groups = workspace.groups,
            .current_group = workspace.current_group,
            .restore_on_startup = workspace.restore_on_startup,
            .pins = workspace.pins,
            .revision = workspace.revision};
}

// The pointer leads into the pins vector: adding, removing or moving records can leave it dangling
// or on another record.
PinRecord* find_pin_record(PinWorkspace& workspace, std::string_view id) {
    const auto found = std::ranges::find(workspace.pins, id, &PinRecord::id);
    return found == workspace.pins.end() ? nullptr : &*found;
}

const PinRecord* find_pin_record(const PinWorkspace& workspace, std::string_view id) {
    const auto found = std::ranges::find(workspace.pins, id, &PinRecord::id);
    return found == workspace.pins.end() ? nullptr : &*found;
}

void move_pin_record_to_end(PinWorkspace& workspace, std::string_view id) {
    const auto found = std::ranges::find(workspace.pins, id, &PinRecord::id);
    // Rotating by one keeps the other records in order: moving b in a, b, c gives a, c, b.
    if (found != workspace.pins.end()) std::rotate(found, found + 1, workspace.pins.end());
}

}  // namespace brivanta::pin
