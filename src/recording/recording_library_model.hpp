#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace brivanta::recording {

// One finished recording kept by the recordings-folder scan, as the main window's list takes it
// over.
struct RecordingItem {
    std::filesystem::path path;
    std::string file_name; // display form, invalid sequences replaced
    std::optional<std::uint32_t> width;
    std::optional<std::uint32_t> height;
    std::optional<std::chrono::nanoseconds> duration;
    std::uint64_t size_bytes = 0;
    std::optional<std::chrono::system_clock::time_point> modified;

    friend bool operator==(const RecordingItem&, const RecordingItem&) = default;
};

} // namespace brivanta::recording
