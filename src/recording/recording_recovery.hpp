#pragma once
// Finishes the recordings a crash or a kill interrupted: every staging folder in a folder whose
// lease nobody holds is checked, its readable part saved as a complete MP4 under the name the
// take was to have, and the folder removed.
#include <chrono>
#include <filesystem>
#include <vector>

#include "core/error.hpp"

namespace brivanta::recording {

struct RecoveredRecording {
    std::filesystem::path path;
    std::chrono::nanoseconds duration{0};
};

struct RecoveryReport {
    std::vector<RecoveredRecording> recovered;
    // Folders that could not be recovered; they stay for another try.
    std::vector<core::Error> problems;
};

// Folders of live recordings (lease held) are passed over; so are links. A folder whose take has
// no staged video yet holds nothing to save and is removed.
RecoveryReport recover_interrupted_recordings(const std::filesystem::path& folder);

}  // namespace brivanta::recording
