#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"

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

// "recordings" under the data directory: where recordings go and where the list looks.
std::filesystem::path recordings_folder(const std::filesystem::path& data_directory);
// The folders the list scans and the file actions accept, never empty: the recordings folder (the
// former product folders the design also looks in exist only on Windows).
std::vector<std::filesystem::path> recording_history_folders(const std::filesystem::path& data_directory);

// Whether a directory entry name is a finished recording: one plain ".mp4" name (any case) that
// is not a staging or temporary file (".brivanta-…"), not a GIF's, remix's or track's MP4, and
// whose words name no temporary, partial, preview, mix or cache file.
bool is_finished_recording_name(std::string_view name);

// Newest first, then by lower-cased file name, file name and path.
int compare_recording_items(const RecordingItem& a, const RecordingItem& b);

// What one folder's scan met, for its warning lines.
struct RecordingScanReport {
    std::uint64_t read_errors = 0;
    std::uint64_t missing = 0;  // vanished between listing and checking
    std::optional<std::string> first_read_error;  // its first 512 bytes
    std::uint64_t skipped = 0;  // not a usable MP4, or refused (a link)
    std::uint64_t changed = 0;  // size or modification time changed during the scan
    bool scan_limit = false;      // 4096 entries read
    bool candidate_limit = false; // more than 200 candidates
};

// The warning lines of one folder's scan, in the order the list shows them.
std::vector<core::BilingualText> recording_scan_warnings(const RecordingScanReport& report);

struct RecordingsList {
    std::vector<RecordingItem> items;  // at most 200, in list order
    std::vector<core::BilingualText> warnings;
    bool truncated = false;
};

// Scans the folders in order (a folder given twice once; a missing one silently): the finished
// recordings with their size and length, newest first. None when `cancelled` answered true.
std::optional<RecordingsList> build_recordings_list(const std::vector<std::filesystem::path>& folders,
                                                    const std::function<bool()>& cancelled);

} // namespace brivanta::recording
