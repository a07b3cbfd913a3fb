#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/environment.hpp"

namespace brivanta::capture {

// A capture that fails, or a GUI process that panics, leaves a record in the data directory's
// "diagnostics" folder: the latest replaces `last-capture-failure.json`, and every record is one
// line of `capture-failures.jsonl`, which keeps the newest 200. Records never hold pixels.

inline constexpr char kLastFailureFile[] = "last-capture-failure.json";
inline constexpr char kFailureLogFile[] = "capture-failures.jsonl";
inline constexpr std::size_t kFailureLogLines = 200;

// The stage labels the capture run writes under (the others are literals at their writers).
inline constexpr char kCaptureSessionStage[] = "capture_session";
inline constexpr char kCaptureWindowActivationStage[] = "capture_window_activation";

// The diagnostics folder: the data directory joined with "diagnostics", or none when the
// environment names no data directory at all.
std::optional<std::filesystem::path> diagnostics_dir(const core::Environment& environment);

// `BRIVANTA_STARTUP_REQUEST_QPC` as a signed 64-bit decimal ("+42" → 42), else none.
std::optional<std::int64_t> parse_request_qpc(const std::optional<std::string>& value);

// Where this process writes its records, set once by the program entry from its environment.
void set_failure_record_folder(std::optional<std::filesystem::path> folder);
std::optional<std::filesystem::path> failure_record_folder();

// The request stamp the records carry: the starter's `BRIVANTA_STARTUP_REQUEST_QPC` at entry, and
// a standby process's consumed request once it has one. Kept here and passed on explicitly
// rather than written into the environment, which other threads read at the same time.
void set_capture_request_qpc(std::optional<std::int64_t> request_qpc);
std::optional<std::int64_t> capture_request_qpc();

// The six common fields, in order.
nlohmann::ordered_json capture_failure_record(std::string_view stage);

// Builds the record with "message" (first 2048 characters) and "request_qpc" and writes both
// files. Never fails and reports nothing.
void record_capture_failure(std::string_view stage, std::string_view message);

// Replaces `last-capture-failure.json` and appends the record's line to `capture-failures.jsonl`.
// The log is rewritten under a lock file beside it and moved into place in one step, so
// concurrent writers in several processes lose no line and a crash never leaves it cut short.
void write_capture_failure_files(const std::filesystem::path& folder, const nlohmann::ordered_json& record);
// The same pair of files under other names (the resident's worker-exit log).
struct DiagnosticFiles {
    const char* last;
    const char* log;
    const char* lock;
};
void write_diagnostic_files(const std::filesystem::path& folder, const DiagnosticFiles& files,
                            const nlohmann::ordered_json& record);

}  // namespace brivanta::capture
