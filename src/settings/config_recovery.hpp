#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/error.hpp"

// Recovery notices of the settings store: each (file, kind) is reported once per process, however
// often the file is read, and waits until a window takes it.
namespace brivanta::settings {

enum class RecoveryNoticeKind : std::uint8_t { set_aside = 0, read_failed = 1, values_ignored = 2 };

// Records `text` unless this (path, kind) was recorded before in this process; a new notice is
// also written to standard error.
void record_store_recovery(const std::filesystem::path& path, RecoveryNoticeKind kind,
                           const std::string& text);

// The read-failed notice for `error`, in the interface language.
void note_store_recovery(const std::filesystem::path& path, const core::Error& error);

// The set-aside notice of a damaged file (the stores' `report_set_aside`), in the interface
// language.
void note_store_set_aside(const std::filesystem::path& path, const core::BilingualText& reason,
                          const std::filesystem::path& backup);

// The notice of values that did not read (a wrong type, a value out of range) and stand at their
// defaults while the file's other values are kept (the stores' `report_repaired`), in the
// interface language.
void note_store_values_ignored(const std::filesystem::path& path, const std::vector<std::string>& keys);

// Takes every pending notice, oldest first; the once-per-process memory stays.
std::vector<std::string> take_store_recovery_notices();

}  // namespace brivanta::settings
