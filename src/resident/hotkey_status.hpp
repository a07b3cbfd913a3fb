#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "settings/settings_record.hpp"

// `hotkey-status.ini` in the data directory: the resident's report of its last hotkey
// registration, which the settings window accepts only when it names the bindings it asked for.
namespace brivanta::resident {

// The six lines: version, pid, requested bindings, ackCounter, ok, message (line breaks become
// spaces, cut to 1,024 characters).
std::string hotkey_status_text(const settings::Settings& requested, bool ok, std::string_view message,
                               std::uint32_t pid, std::int64_t ack_counter);

// Writes it through a temporary file renamed over the old one; every failure is silent.
void write_hotkey_status(const std::filesystem::path& data_dir, const settings::Settings& requested, bool ok,
                         std::string_view message);

}  // namespace brivanta::resident
