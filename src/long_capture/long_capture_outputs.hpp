#pragma once

#include <optional>

#include "clipboard/clipboard_write.hpp"
#include "long_capture/long_capture_window.hpp"
#include "save_panel/text_field_port.hpp"
#include "settings/preferences.hpp"

namespace brivanta::long_capture {

// Copy through the resident program (or a clipboard owner of our own), and quick save with the
// saved rules and the save panel (its fields made by `fields`), when the settings' places are
// known; the pin output is the program's to add.
LongCaptureOutputs long_capture_outputs(std::optional<settings::SettingsPlaces> places,
                                        clipboard::ResidentClipboard* resident, save_panel::TextFieldFactory fields = {});

}  // namespace brivanta::long_capture
