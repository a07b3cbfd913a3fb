/*
 * Saves a copy of a staged recording file under a new name in two steps, so the caller can check
 * in between that the copy is still wanted. Preparing validates the target, copies the source into
 * a hidden file beside it, flushes it and verifies that file. Publishing moves it to its final
 * name without replacing anything. Between the steps the prepared object owns the hidden file and
 * deletes it if it is dropped unpublished.
 */
#include "recording/recording_recovery_copy.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "core/ascii.hpp"
#include "core/display_text.hpp"
#include "core/file_io/descriptor_io.hpp"
#include "core/file_io/file_move.hpp"
#include "core/file_io/unique_fd.hpp"
#include "recording/recording_staging.hpp"

namespace brivanta::recording {
namespace {

// One block is also the longest stretch copied between two looks at the cancel token. With full
// reads, 5,000,000 bytes take five reads and a sixth that returns 0.
constexpr std::size_t kCopyBlock = 1 << 20;

std::unexpected<RecoveryCopyFailure> failure(const char* code, core::BilingualText message,
                                             std::optional<RecoveryVerificationReport> report = std::nullopt) {
    return std::unexpected(RecoveryCopyFailure{code, std::move(message), std::move(report)});
}

std::unexpected<RecoveryCopyFailure> failure(const char* code, const core::Error& error) {
    return failure(code, error.message());
}

// An ordinary new MP4 name: not hidden, no control characters, the ".mp4" extension in any case.
bool ordinary_mp4_name(const std::string& name) {
    // The leading dot is refused because the name would be hidden, which also rules out a bare
    // ".mp4".
    if (name.empty() || name.front() == '.' || name.size() <= 4) return false;
    // Without the cast, bytes of UTF-8 characters would be negative where char is signed, and
    // would pass for control characters.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return core::ascii_lower(name.substr(name.size() - 4)) == ".mp4";
}

// Compares device and inode, so another spelling or a link to the same folder is recognised. If
// either folder cannot be examined the answer is false.
bool same_directory(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

std::string recovery_copy_error_text(const RecoveryCopyError& error) {
    return error.code + ": " + error.message;
}

core::BilingualText recovery_copy_failure_text(const RecoveryCopyFailure& failure) {
    return {recovery_copy_error_text({failure.code, failure.message.zh}), recovery_copy_error_text({failure.code, failure.message.en})};
}

// The other object's path is emptied explicitly: a moved-from path has no guaranteed value, and a
// leftover one would make its destructor delete the file now owned here.
PreparedRecoveryCopy::PreparedRecoveryCopy(PreparedRecoveryCopy&& other) noexcept
    : staged_(std::exchange(other.staged_, {})), target_(std::move(other.target_)), report_(std::move(other.report_)) {}

// Callable on an expiring object only; ownership of the staged file passes to the returned one.
PreparedRecoveryCopy PreparedRecoveryCopy::verified(RecoveryVerificationReport report) && {
    report_ = std::move(report);
    return std::move(*this);
}

// A non-empty staged_ means the file is still owned and unpublished.
PreparedRecoveryCopy::~PreparedRecoveryCopy() {
    if (!staged_.empty()) ::unlink(staged_.c_str());
}

// The checks that need no copy come first, so a bad target, bad limits or an oversized source is
// refused before anything is written.
std::expected<PreparedRecoveryCopy, RecoveryCopyFailure> prepare_recovery_copy(const std::filesystem::path& staging_folder,
                                                                               RecoveryFileKind kind,
                                                                               const std::filesystem::path& target,
                                                                               const core::CancelToken& cancel,
                                                                               const RecoveryVerificationLimits& limits) {
    if (!target.is_absolute() || !ordinary_mp4_name(target.filename().string()))
        return failure("invalid_recovery_copy_target",
                       {"只能另存为绝对路径下的新 .mp4 文件", "Only a new .mp4 file at an absolute path can be saved"});
    const auto parent = target.parent_path();
    struct stat parent_status {};
    if (::stat(parent.c_str(), &parent_status) != 0 || !S_ISDIR(parent_status.st_mode))
        return failure("invalid_recovery_copy_target", {"目标文件夹不存在", "The target folder does not exist"});
    if (same_directory(parent, staging_folder))
        return failure("invalid_recovery_copy_target",
                       {"不能保存到录屏暂存目录中", "The copy cannot be saved inside the staging folder"});
    struct stat existing {};
    // lstat also finds a dangling link, which counts as existing. Any error but ENOENT is refused
    // the same way, since the name is then not known to be free.
    if (::lstat(target.c_str(), &existing) == 0 || errno != ENOENT)
        return failure("recovery_copy_target_exists", {"目标文件已存在，不会覆盖", "The target already exists; it is not replaced"});
    if (!recovery_limits_valid(limits))
        return failure("invalid_recovery_limits", {"验证上限无效", "The verification limits are invalid"});
    auto source = open_registered_recovery_file(staging_folder, kind);
    if (!source) return failure("invalid_recovery_copy_source", source.error());
    struct stat source_status {};
    if (::fstat(source->get(), &source_status) != 0 || !S_ISREG(source_status.st_mode))
        return failure("invalid_recovery_copy_source", {"来源不是普通文件", "The source is not a regular file"});
    // The verifier has not run at this point, so the report is made here, for callers that show
    // one with a verification failure.
    if (static_cast<std::uint64_t>(source_status.st_size) > limits.file_bytes)
        return failure("recovery_verification_failed", {"文件大小超过验证上限", "The file is larger than the verification limit"},
                       RecoveryVerificationReport{RecoveryVerificationStatus::limit_reached, RecoveryAudioResult::unknown, 0,
                                                  core::BilingualText{"文件大小超过验证上限", "The file is larger than the verification limit"}});

    static std::atomic<unsigned> sequence{0};
    // For the target "take.mp4" and process 812 the first name is ".take.mp4.812-0.recovery-part".
    // Lying in the target's own folder, it can take its final name without a copy across file
    // systems.
    const auto staged_path = parent / fmt::format(".{}.{}-{}.recovery-part", target.filename().string(), ::getpid(), sequence++);
    // O_EXCL refuses a name already in use, and the read access is needed for verifying through
    // this same descriptor.
    core::UniqueFd staged_fd(::open(staged_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!staged_fd) return failure("copy_staging_failed", core::Error::from_errno(errno, {"创建暂存副本", "creating the staged copy"}));
    // Built as soon as the file exists, so that each failure return below deletes it.
    PreparedRecoveryCopy copy(staged_path, target, {});
    std::vector<std::uint8_t> block(kCopyBlock);
    std::uint64_t copied = 0;
    for (;;) {
        if (cancel.is_cancelled()) return failure("cancelled", {"操作已取消", "The operation was cancelled"});
        // Reads at an explicit offset, so a short read simply continues from the bytes copied so
        // far.
        const ssize_t got = ::pread(source->get(), block.data(), block.size(), static_cast<off_t>(copied));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failure("copy_staging_failed", core::Error::from_errno(errno, {"读取来源文件", "reading the source file"}));
        if (got == 0) break;
        if (auto written = core::write_all(staged_fd.get(), {block.data(), static_cast<std::size_t>(got)}, {"写入暂存副本", "writing the staged copy"});
            !written)
            return failure("copy_staging_failed", written.error());
        copied += static_cast<std::uint64_t>(got);
    }
    struct stat after {};
    // Both comparisons are needed. If a source of 5,000,000 bytes grows to 5,200,000 during the
    // copy, the copied count matches the new size and only the size taken at the start shows the
    // change.
    if (::fstat(source->get(), &after) != 0 || static_cast<std::uint64_t>(after.st_size) != copied ||
        after.st_size != source_status.st_size)
        return failure("copied_byte_count_mismatch",
                       {"复制的字节数与来源大小不同（来源仍在变化？）", "The copied byte count differs from the source's size (is it still changing?)"});
    if (::fsync(staged_fd.get()) != 0)
        return failure("copy_staging_failed", core::Error::from_errno(errno, {"写入磁盘", "flushing to the disk"}));
    // The bytes that will be published are the ones verified.
    auto report = verify_recording_descriptor(staged_fd.get(), limits, cancel);
    if (report.status != RecoveryVerificationStatus::passed)
        return failure("recovery_verification_failed", {"副本未通过完整验证", "The copy did not pass the full verification"}, std::move(report));
    return std::move(copy).verified(std::move(report));
}

// When the copy is stale or the move fails, staged_ stays set: the copy can be offered again, or
// its destructor deletes it.
std::expected<std::string, RecoveryCopyFailure> publish_recovery_copy(PreparedRecoveryCopy& copy, const std::function<bool()>& still_current) {
    if (copy.staged_.empty()) return failure("invalid_recovery_copy", {"副本已发布或已丢弃", "The copy was already published or dropped"}, copy.report_);
    if (!still_current())
        return failure("stale_recovery_copy", {"来源或页面已变化", "The source or page changed"}, copy.report_);
    // Replacement is forbidden here as well, since the target may have appeared after the check
    // made while preparing.
    if (auto moved = core::move_file(copy.staged_, copy.target_, core::ReplaceExisting::Forbid, {"发布副本", "publishing the copy"}); !moved)
        return failure("copy_publish_failed", moved.error().message(), copy.report_);
    // Gives up ownership; the destructor then has nothing to delete and a second publish is
    // refused.
    copy.staged_.clear();
    // The copy has its name now; a folder flush that fails cannot take that back.
    (void)sync_directory(copy.target_.parent_path());
    return core::display_text(copy.target_.string());
}

} // namespace brivanta::recording
