#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording_window/recording_device_lists.hpp"
#include "recording_window/recording_option_menus.hpp"

// The device picker of the sound popup: one selector row per direction, which opens that
// direction's device menu, and the menu with its refresh button, the default and device rows and
// the notes under them.
namespace brivanta::recording_window {

// "rec-output-device" or "rec-input-device".
struct DeviceSelectorRow {
    std::string id;
    std::string name;   // "Output" or "Microphone", in a 72-pixel column
    std::string label;  // the current choice, cut with an ellipsis; the full text is its tooltip
    bool enabled = true;  // muted and inert under the GIF preset
};

DeviceSelectorRow device_selector_row(const RecordingDeviceLists& lists, DeviceDirection direction,
                                      const std::optional<std::string>& saved, bool gif);

struct DeviceMenu {
    std::string title;
    std::string refresh_label;
    std::vector<MenuRow> rows;  // "rec-device-default", then "rec-device-0", "rec-device-1", …
    std::optional<std::string> missing_note;  // the saved device is not in the list
    std::optional<std::string> state_note;    // loading, the failure or "no devices"
    bool state_note_is_failure = false;       // drawn in red
    std::string fallback_note;
};

DeviceMenu device_menu(const RecordingDeviceLists& lists, DeviceDirection direction, const std::optional<std::string>& saved);

// What a row of the menu chooses: none for the system default, else that device's id. Nothing
// for an id that is not a row of the direction's list.
std::optional<std::optional<std::string>> device_choice_of(std::string_view id, const RecordingDeviceLists& lists,
                                                           DeviceDirection direction);

}  // namespace brivanta::recording_window
