#pragma once
// A verified copy of an MP4 a staging folder registers, saved under a new name the user chose:
// the bytes are copied from the one descriptor whose identity matched the recovery record into a
// private file beside the target, that copy is verified in full, and publication gives it the
// target's name without replacing anything. The staging folder is only read.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "recording/recovery_file_kind.hpp"
#include "recording/recovery_verify.hpp"

namespace brivanta::recording {

// Why an interrupted recording could not be copied out of its staging folder: a short code such
// as "invalid_recovery_copy_source", "copied_byte_count_mismatch" or "copy_staging_failed", and
// the message that explains it.
struct RecoveryCopyError {
    std::string code;
    std::string message;
};


// "<code>: <message>".
std::string recovery_copy_error_text(const RecoveryCopyError& error);

// A refused or failed copy, with the verification's report when the copy got that far.
struct RecoveryCopyFailure {
    std::string code;
    core::BilingualText message;
    std::optional<RecoveryVerificationReport> report;
};

// "<code>: <message>" in both languages.
core::BilingualText recovery_copy_failure_text(const RecoveryCopyFailure& failure);

// The staged, verified copy waiting for publication. Dropping it unpublished removes the staged
// file.
class PreparedRecoveryCopy {
public:
    PreparedRecoveryCopy(std::filesystem::path staged, std::filesystem::path target, RecoveryVerificationReport report)
        : staged_(std::move(staged)), target_(std::move(target)), report_(std::move(report)) {}
    PreparedRecoveryCopy(PreparedRecoveryCopy&& other) noexcept;
    PreparedRecoveryCopy& operator=(PreparedRecoveryCopy&&) = delete;
    PreparedRecoveryCopy(const PreparedRecoveryCopy&) = delete;
    ~PreparedRecoveryCopy();

    const std::filesystem::path& staged() const { return staged_; }
    const std::filesystem::path& target() const { return target_; }
    const RecoveryVerificationReport& report() const { return report_; }
    // The same copy with the report of its verification.
    PreparedRecoveryCopy verified(RecoveryVerificationReport report) &&;

private:
    friend std::expected<std::string, RecoveryCopyFailure> publish_recovery_copy(PreparedRecoveryCopy&,
                                                                                 const std::function<bool()>&);
    std::filesystem::path staged_; // empty once published or moved from
    std::filesystem::path target_;
    RecoveryVerificationReport report_;
};

// Accepts only an absolute target with an ordinary new ".mp4" name (not hidden, nothing there
// yet) outside the staging folder. Copies with the cancel token looked at between blocks.
std::expected<PreparedRecoveryCopy, RecoveryCopyFailure> prepare_recovery_copy(const std::filesystem::path& staging_folder,
                                                                               RecoveryFileKind kind,
                                                                               const std::filesystem::path& target,
                                                                               const core::CancelToken& cancel,
                                                                               const RecoveryVerificationLimits& limits);

// Asks `still_current` right before the copy takes the target's name and refuses when it says
// no; never replaces a file that appeared at the target meanwhile. The displayed target path.
std::expected<std::string, RecoveryCopyFailure> publish_recovery_copy(PreparedRecoveryCopy& copy,
                                                                      const std::function<bool()>& still_current);

} // namespace brivanta::recording
