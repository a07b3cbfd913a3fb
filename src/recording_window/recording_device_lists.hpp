#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"

// The recording window's copy of the sound devices a recording may pin (system output and
// microphone), how a loader thread's lists reach it, and the labels of the stored choice.
namespace brivanta::recording_window {

struct AudioDevice {
    std::string id;    // endpoint id
    std::string name;  // display name
    bool is_default = false;
};

enum class DeviceDirection : std::uint8_t { system_output = 0, microphone = 1 };

// One direction's list, or the text of why it could not be read.
using DeviceListEntry = std::variant<std::vector<AudioDevice>, core::BilingualText>;
using DeviceListPair = std::array<DeviceListEntry, 2>;

// Shared with the loader thread, which writes its result once under the lock.
struct DeviceLoaderSlot {
    std::mutex lock;
    std::optional<DeviceListPair> result;
};

struct RecordingDeviceLists {
    std::optional<DeviceListPair> lists;  // none: not loaded
    std::shared_ptr<DeviceLoaderSlot> loader;  // present while a load has not been collected
};

// The tick's collection of a finished load; true when the lists were replaced.
bool take_loaded_device_lists(RecordingDeviceLists& lists);
// Empty when not loaded or the direction failed.
const std::vector<AudioDevice>& device_list(const RecordingDeviceLists& lists, DeviceDirection direction);
// A saved device the loaded list does not hold (its choice is kept all the same).
bool saved_device_missing(const RecordingDeviceLists& lists, DeviceDirection direction,
                          const std::optional<std::string>& saved);
std::string selected_device_label(const RecordingDeviceLists& lists, DeviceDirection direction,
                                  const std::optional<std::string>& saved);
// The device's name, told apart from others of the same name by the end of its id ("[tail] ",
// "[tail·2] " when tails coincide too); the system default is marked.
std::string recording_device_label(const AudioDevice& device, const std::vector<AudioDevice>& list);

}  // namespace brivanta::recording_window
