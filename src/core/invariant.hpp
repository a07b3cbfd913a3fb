#pragma once

#include <string_view>

// An internal invariant of the program's own making (never a check of outside data). A breach is
// a fault of ours: a debug build stops there so that it is found; a release build writes the
// message to standard error and the caller drops the command it was running, since ending the
// program would lose the user's work over a fault that hurts nothing else.
namespace brivanta::core {

// True when `holds`; otherwise reports `what` as above and returns false (release builds).
bool invariant_holds(bool holds, std::string_view what);

}  // namespace brivanta::core
