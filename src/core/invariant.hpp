#pragma once

#include <string_view>

// An internal invariant that a command relies on. A breach is a programming fault, not a user's
// doing: debug builds stop at it so the fault is found; a release build names it on standard
// error and the caller drops the command, so that a race in the interface never takes the
// user's capture down with it.
namespace brivanta::core {

[[nodiscard]] bool invariant_holds(bool condition, std::string_view message);

}  // namespace brivanta::core
