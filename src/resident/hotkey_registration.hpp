#pragma once

#include "resident/resident_state.hpp"

// Registering the commands' and quick actions' global hotkeys at start-up and after the settings
// window saved new bindings, with the report in `hotkey-status.ini` and the balloon.
namespace brivanta::resident {

void register_startup_bindings(ResidentState& state);
void reload_bindings(ResidentState& state);
void register_quick_action_hotkeys(ResidentState& state);
void release_all_hotkeys(ResidentState& state);

}  // namespace brivanta::resident
