#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/settings_record.hpp"

// The resident's report of its last hotkey registration (`hotkey-status.ini` in the data
// directory), as the Hotkeys page reads it after a save. A report counts only when it is newer
// than the save, names exactly the bindings that were saved and comes from the resident that runs
// now; anything else means the answer is not there yet.
namespace brivanta::settings_window {

inline constexpr std::uint64_t kHotkeyStatusMaxBytes = 8192;
inline constexpr char kHotkeyStatusFileName[] = "hotkey-status.ini";

struct HotkeyStatusReport {
    bool ok = false;
    std::string message;
    friend bool operator==(const HotkeyStatusReport&, const HotkeyStatusReport&) = default;
};

// The rest of the first line "key=…" (an optional carriage return before its line feed dropped);
// the key is compared exactly.
std::optional<std::string_view> find_ini_value(std::string_view text, std::string_view key);

// What the resident the report must come from has to match.
struct HotkeyStatusExpectation {
    std::string signature;       // `requested_bindings_signature` of the saved settings
    std::uint64_t save_stamp = 0;  // the performance counter before the save; 0 means no save
    std::optional<std::uint32_t> resident_pid;  // the owner of the resident window now
};

// The report in `text`, or none when it does not answer the expectation.
std::optional<HotkeyStatusReport> parse_hotkey_status(std::string_view text, const HotkeyStatusExpectation& expected);

// The file in `data_dir`, checked against the saved settings and the resident window of the display.
std::optional<HotkeyStatusReport> read_hotkey_status(const std::filesystem::path& data_dir,
                                                     const settings::Settings& saved, std::uint64_t save_stamp);

}  // namespace brivanta::settings_window
