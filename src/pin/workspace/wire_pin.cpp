/*
 * Converts pins and whole workspaces from JSON text into their structs, and pins back into text,
 * following the `describe` functions beside those structs.
 */
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

WireReadResult<WirePin> read_wire_pin(std::string_view text) {
    return core::json::read_text<WirePin>(text, core::json::InputKind::text);
}

std::string write_wire_pin(const WirePin& pin) { return core::json::write_text(pin); }

WireReadResult<WireWorkspace> read_wire_workspace(std::string_view text) {
    return core::json::read_text<WireWorkspace>(text, core::json::InputKind::bytes);
}

}  // namespace brivanta::pin
