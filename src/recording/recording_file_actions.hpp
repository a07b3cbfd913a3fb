#pragma once
// Opening a listed recording, showing it in the file manager, or opening a recordings folder:
// before a path leaves the program it is proven to be what the library listed.
#include <cstdint>
#include <filesystem>
#include <span>

#include "core/error.hpp"

namespace brivanta::recording {

enum class RecordingTarget : std::uint8_t {
    file = 0,         // a finished recording, opened in its default program (also the thumbnail check)
    select_file = 1,  // a finished recording, shown selected in the file manager
    folder = 2,       // a recordings folder itself
};

// A finished recording directly inside one of `folders` (for `folder`: one of them), that folder a
// plain local folder, the target still of its kind (a file not emptied).
core::Result<void> verify_recording_target(const std::filesystem::path& path, RecordingTarget kind,
                                           std::span<const std::filesystem::path> folders);

// The check above, then the desktop's file manager or default program; it does not wait.
core::Result<void> reveal_recording(const std::filesystem::path& path, RecordingTarget kind,
                                    std::span<const std::filesystem::path> folders);

}  // namespace brivanta::recording
