#pragma once
// The full check of an MP4 a staging folder registers: its video and first audio stream are
// decoded to their end under a budget of time and size, read through the one descriptor whose
// identity was checked against the recovery record, so that what was decoded is the file the take
// wrote. Nothing in the folder is changed.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"
#include "recording/recovery_file_kind.hpp"

namespace brivanta::recording {

// What one verification may spend. Each limit must be above zero and at most its hard cap
// (`kRecoveryHardCaps`).
struct RecoveryVerificationLimits {
    std::chrono::seconds elapsed{0};
    std::chrono::seconds media_duration{0};
    std::uint64_t file_bytes = 0;
    std::uint64_t video_frames = 0;
    std::uint64_t decoded_bytes = 0;
    std::uint64_t audio_samples = 0;
    std::uint64_t frame_pixels = 0;
    std::uint32_t frame_side = 0;
};

inline constexpr std::uint64_t kGiB = 1ull << 30;
inline constexpr RecoveryVerificationLimits kRecoveryStandardBudget{
    std::chrono::seconds(30), std::chrono::seconds(3'600), 4 * kGiB, 108'000, 64 * kGiB, 345'600'000, 32'000'000, 8'192};
inline constexpr RecoveryVerificationLimits kRecoveryExtendedBudget{
    std::chrono::seconds(300), std::chrono::seconds(86'400), 32 * kGiB, 1'000'000, 512 * kGiB, 2'000'000'000, 32'000'000, 8'192};
inline constexpr RecoveryVerificationLimits kRecoveryHardCaps = kRecoveryExtendedBudget;

// Every limit above zero and within its cap.
bool recovery_limits_valid(const RecoveryVerificationLimits& limits);

enum class RecoveryVerificationStatus : std::uint8_t { passed = 0, unsupported = 1, limit_reached = 2, cancelled = 3, failed = 4 };
enum class RecoveryAudioResult : std::uint8_t { unknown = 0, none = 1, decoded = 2 };

struct RecoveryVerificationReport {
    RecoveryVerificationStatus status = RecoveryVerificationStatus::failed;
    RecoveryAudioResult audio = RecoveryAudioResult::unknown;
    std::uint64_t video_frames = 0;
    // The verifier's own words on what stopped it (none for a pass).
    std::optional<core::BilingualText> detail;

    friend bool operator==(const RecoveryVerificationReport&, const RecoveryVerificationReport&) = default;
};

// The registered file of `kind` in a staging folder, opened for reading without following links,
// once the folder's name keeps the staging rule, the kind is an MP4 one and the file's identity is
// the one its recovery record registered; why not otherwise.
core::Result<core::UniqueFd> open_registered_recovery_file(const std::filesystem::path& staging_folder, RecoveryFileKind kind);

// Decodes the MP4 open at `fd` (its whole content from the start) under `limits`; the cancel
// token and the elapsed time are looked at between packets.
RecoveryVerificationReport verify_recording_descriptor(int fd, const RecoveryVerificationLimits& limits,
                                                       const core::CancelToken& cancel);

// Both steps: a report whatever happens (bad limits, a folder or kind the rule refuses, a file
// that is not the registered one give `failed`).
RecoveryVerificationReport verify_recovered_recording(const std::filesystem::path& staging_folder, RecoveryFileKind kind,
                                                      const core::CancelToken& cancel, const RecoveryVerificationLimits& limits);

}  // namespace brivanta::recording
