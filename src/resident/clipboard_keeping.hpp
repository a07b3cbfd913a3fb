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

// Takes the channel of a copy still being made (a launch's other end): its announced types are
// promised at once and its parts served as they come; a copy that fails leaves the clipboard
// empty, its waiting readers refused. An earlier copy still coming gives way. True once the
// channel is read.
bool keep_clipboard_channel(ResidentState& state, core::UniqueFd channel);

// At shutdown: warns on standard error when a copy is still held, then gives the selection to no
// one (nothing is left to serve it once the resident is gone).
void give_up_clipboard(ResidentState& state);

}  // namespace brivanta::resident
