#pragma once

#include "save_panel/text_field_port.hpp"

// The save panel edits in the UI kit's text field: this factory puts the kit's `TextField` behind
// the panel's port, so the panel stays free of the toolbar folder it is built beside.
namespace brivanta::capture_window {

// Fields in the light or the dark palette; Tab cycles through the peers the panel names among the
// fields this factory made.
save_panel::TextFieldFactory save_panel_text_fields(bool light);

}  // namespace brivanta::capture_window
