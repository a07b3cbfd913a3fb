#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "recording/recording_library_model.hpp"

namespace brivanta::main_window {

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// What an item of the main window's library stands for. Recordings are the only source listed so
// far; captures, pins and external images join as further alternatives.
using LibraryItemKind = std::variant<recording::RecordingItem>;

// One entry of the main window's library list.
struct LibraryItem {
    std::optional<std::uint64_t> size_bytes;
    std::string key;   // identifies the item across reloads ("rec:" + path for recordings)
    std::string title; // empty: the displayed title comes from the kind
    LibraryItemKind kind;
    std::chrono::system_clock::time_point time; // orders the list
    std::optional<PixelSize> pixel_size;
};

// Appends one library entry per recording, in the given order: key "rec:" + the path's display
// text, the file size, the modification time (the Unix epoch when the scan found none) and the
// pixel size only when both width and height are known.
void make_recording_entries(std::span<const recording::RecordingItem> items,
                            std::vector<LibraryItem>& entries);

} // namespace brivanta::main_window
