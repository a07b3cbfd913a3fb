#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

// The loaded workspace. Record order matters: a closed pin moves to the end, so the newest
// closed pin is the last closed one.
struct PinWorkspace {
    std::vector<WireGroup> groups;
    std::string current_group;
    bool restore_on_startup = true;
    std::uint64_t revision = 0;
    std::vector<PinRecord> pins;
    friend bool operator==(const PinWorkspace&, const PinWorkspace&) = default;
};

inline constexpr std::uint32_t kWorkspaceLayoutVersion = 2;

// One group "0" named "默认", restore on start-up on, no pins, revision 0.
PinWorkspace default_pin_workspace();

// Accepts layout versions 1 and 2 (read alike) and checks every record's status.
core::Result<PinWorkspace> check_wire_workspace_version(WireWorkspace wire);
WireWorkspace to_wire_workspace(const PinWorkspace& workspace);

PinRecord* find_pin_record(PinWorkspace& workspace, std::string_view id);
const PinRecord* find_pin_record(const PinWorkspace& workspace, std::string_view id);
// Moves the record to the end of the list (the closed-pin order); nothing when it is absent.
void move_pin_record_to_end(PinWorkspace& workspace, std::string_view id);

}  // namespace brivanta::pin
