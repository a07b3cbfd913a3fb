#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/named_thread.hpp"
#include "recording/audio_devices.hpp"

// The recording window's copy of the sound devices a recording may pin (system output and
// microphone), how a loader thread's lists reach it, and the labels of the stored choice.
namespace brivanta::recording_window {

enum class DeviceDirection : std::uint8_t { system_output = 0, microphone = 1 };

// One direction's list, or the text of why it could not be read.
using DeviceListEntry = std::variant<recording::AudioDeviceList, core::BilingualText>;
using DeviceListPair = std::array<DeviceListEntry, 2>;
// Reads both lists, outputs first; runs on the loader thread and may block.
using DeviceLister = std::function<DeviceListPair()>;

// The sound server's outputs and inputs.
DeviceListPair list_recording_devices();

// Shared with the loader thread, which writes its result once under the lock.
struct DeviceLoaderSlot {
    std::mutex lock;
    std::optional<DeviceListPair> result;
};

class RecordingDeviceLists {
public:
    RecordingDeviceLists() = default;
    ~RecordingDeviceLists();
    RecordingDeviceLists(const RecordingDeviceLists&) = delete;
    RecordingDeviceLists& operator=(const RecordingDeviceLists&) = delete;

    // Starts a load on thread "brivanta-recording-devices" unless one is pending; the lists shown
    // so far stay until the tick takes the new ones. A thread that cannot start makes both lists
    // its failure at once.
    void load(DeviceLister lister);
    // The tick's collection of a finished load; true when the lists were replaced.
    bool take_loaded();
    bool loading() const { return loader_ != nullptr; }
    // None: not loaded yet.
    const std::optional<DeviceListPair>& lists() const { return lists_; }

private:
    std::optional<DeviceListPair> lists_;
    std::shared_ptr<DeviceLoaderSlot> loader_;  // present while a load has not been collected
    core::NamedThread thread_;
};

// Empty when not loaded or the direction failed.
const recording::AudioDeviceList& device_list(const RecordingDeviceLists& lists, DeviceDirection direction);
// The failure text of a direction whose list could not be read.
const core::BilingualText* device_list_failure(const RecordingDeviceLists& lists, DeviceDirection direction);
// A saved device the loaded list does not hold (its choice is kept all the same).
bool saved_device_missing(const RecordingDeviceLists& lists, DeviceDirection direction,
                          const std::optional<std::string>& saved);
std::string selected_device_label(const RecordingDeviceLists& lists, DeviceDirection direction,
                                  const std::optional<std::string>& saved);

// The last 8 characters of an endpoint id, or all of a shorter one.
std::string endpoint_id_suffix(std::string_view id);
// The device's name, told apart from others of the same name in `list` by the end of its id
// ("[suffix] ", "[suffix·k] " when suffixes coincide too, k counting the ids in byte order); the
// system default is marked.
std::string recording_device_label(const recording::AudioDevice& device, const recording::AudioDeviceList& list);

}  // namespace brivanta::recording_window
