#pragma once

#include "core/file_io/unique_fd.hpp"
#include "resident/resident_state.hpp"

// The resident as the clipboard's keeper: a capture or pin process hands its copy over (a sealed
// memory file through the checked mailbox) and may end at once; the resident holds the selection
// with that content until another program takes it or the resident quits.
namespace brivanta::resident {

// Takes a handed-over copy: true once the resident holds the selection with it. A failure is
// written to standard error and answered false, so the copying process keeps its copy itself.
bool keep_handed_clipboard(ResidentState& state, core::UniqueFd content);

// At shutdown: warns on standard error when a copy is still held, then gives the selection to no
// one (nothing is left to serve it once the resident is gone).
void give_up_clipboard(ResidentState& state);

}  // namespace brivanta::resident
