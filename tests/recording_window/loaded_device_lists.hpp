#pragma once
// Device lists as the window holds them once its loader thread has delivered.
#include <chrono>
#include <thread>

#include "recording_window/recording_device_lists.hpp"

namespace brivanta::recording_window {

// Waits (at most five seconds) for the loader thread and lets the tick take its lists.
inline bool collect_device_lists(RecordingDeviceLists& lists) {
    for (int i = 0; i < 5000; ++i) {
        if (lists.take_loaded()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Loads these two lists (outputs, microphones) through the loader thread; false when they never came.
inline bool load_device_lists(RecordingDeviceLists& lists, DeviceListEntry outputs, DeviceListEntry microphones) {
    lists.load([pair = DeviceListPair{std::move(outputs), std::move(microphones)}] { return pair; });
    return collect_device_lists(lists);
}

}  // namespace brivanta::recording_window
