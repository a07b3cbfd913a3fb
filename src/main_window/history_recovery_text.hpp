#pragma once
// The words of the unfinished-recordings panel that depend on what a scan or a verification
// found, in both languages.
#include <cstdint>

#include "core/bilingual_text.hpp"
#include "recording/recovery_scan.hpp"
#include "recording/recovery_verify.hpp"

namespace brivanta::main_window {

// What a verification found, then its detail text after one space, cut to its first 512
// characters.
core::BilingualText format_verification_summary(const recording::RecoveryVerificationReport& report);
// Seconds since 1970-01-01 UTC as local "YYYY-MM-DD HH:MM"; "Time unavailable" out of range.
core::BilingualText format_recovery_time(std::int64_t unix_seconds);
core::BilingualText recovery_diagnostic_label(recording::RecoveryDiagnosticKind kind);
// "Created", "Recording phase" or "Incomplete" for the manifest's phase.
core::BilingualText recovery_phase_label(const std::string& phase);
// A file row's line: name, status, size and, for a present file, its identity check.
core::BilingualText recovery_file_row_text(const recording::RecoveryFileEntry& entry);

}  // namespace brivanta::main_window
