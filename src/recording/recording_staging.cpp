/*
 * Keeps a take in a private folder beside its destination until a file can be moved out under its
 * final name. prepare takes the lease, writes the record and flushes the parent folder in that
 * order, and deletes the new folder when one of these steps fails. From then on the object owns
 * the lease and a copy of the record that follows what was last written. publish moves a file out
 * but leaves the folder itself; remove deletes it, while keep_for_recovery leaves it marked, and
 * both of these let the lease go.
 */
#include "recording/recording_staging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <span>
#include <system_error>

#include <fmt/format.h>

#include "core/file_io/atomic_write.hpp"
#include "core/file_io/file_move.hpp"

namespace brivanta::recording {
namespace {

constexpr int kFolderAttempts = 16;

std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A read-only descriptor is enough for fsync. O_NOFOLLOW makes the open fail when the last part of
// the path is a symbolic link.
core::Result<void> sync_file(const std::filesystem::path& path) {
    core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return std::unexpected(core::Error::from_errno(errno, {"打开录屏文件", "opening the recording file"}));
    if (::fsync(fd.get()) != 0) return std::unexpected(core::Error::from_errno(errno, {"写入磁盘", "flushing to the disk"}));
    return {};
}

core::Result<void> write_manifest(const std::filesystem::path& folder, const RecoveryManifest& manifest) {
    return core::write_file_atomically(as_bytes(write_recovery_manifest(manifest)), folder / "recovery.json",
                                       {.replace = core::ReplaceExisting::Allow, .access = core::FileAccess::OwnerOnly});
}

// For "clip.mp4", attempt 0 gives the name itself, attempt 1 "clip (2).mp4" and attempt 2 "clip
// (3).mp4".
std::filesystem::path numbered(const std::filesystem::path& destination, int attempt) {
    if (attempt == 0) return destination;
    return destination.parent_path() /
           fmt::format("{} ({}){}", destination.stem().string(), attempt + 1, destination.extension().string());
}

}  // namespace

core::Result<void> sync_directory(const std::filesystem::path& folder) {
    core::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The second call is skipped when the open failed, so errno still belongs to the call that
    // went wrong.
    if (!fd || ::fsync(fd.get()) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"写入目录", "flushing the folder"}));
    return {};
}

core::Result<core::UniqueFd> take_staging_lease(const std::filesystem::path& folder) {
    const auto path = folder / "recovery.lease";
    core::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return std::unexpected(core::Error::from_errno(errno, {"打开录屏租约", "opening the recording lease"}));
    // Zeroed start and length make the lock cover the whole file however long it grows, and this
    // kind of lock requires a zero l_pid.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // F_OFD_SETLK returns at once instead of waiting, so a lease held elsewhere shows up as EAGAIN
    // or EACCES and becomes the busy error.
    if (::fcntl(fd.get(), F_OFD_SETLK, &whole) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            return std::unexpected(core::Error::busy({"录屏仍在进行", "The recording is still running"}));
        return std::unexpected(core::Error::from_errno(errno, {"锁定录屏租约", "locking the recording lease"}));
    }
    // The lock lasts as long as this open descriptor; whoever receives it must keep it for as long
    // as the folder is in use.
    return fd;
}

core::Result<RecordingStaging> RecordingStaging::prepare(const std::filesystem::path& destination) {
    const std::string name = destination.filename().string();
    // A destination ending in a slash has an empty file name and is refused here.
    if (name.empty() || name == "." || name == "..")
        return std::unexpected(core::Error::bad_input({"录屏成品文件名无效", "The recording's file name is invalid"}));
    // A bare "clip.mp4" has no parent path, so the staging folder goes into the current directory.
    const auto parent = destination.parent_path().empty() ? std::filesystem::path(".") : destination.parent_path();
    static std::atomic<unsigned> sequence{0};
    for (int attempt = 0; attempt < kFolderAttempts; ++attempt) {
        // Process id and counter keep the names of one process apart. A folder left by an earlier
        // process with the same id gives EEXIST, and the next number is tried: after "4321-0"
        // comes "4321-1".
        const auto folder = parent / fmt::format("{}{}-{}", kStagingPrefix, ::getpid(), sequence++);
        if (::mkdir(folder.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return std::unexpected(core::Error::from_errno(errno, {"创建录屏暂存目录", "creating the recording staging folder"}));
        }
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        RecoveryManifest manifest{name, StagingPhase::preparing,
                                  std::chrono::duration_cast<std::chrono::milliseconds>(now).count()};
        // Nothing is staged yet, so a folder that cannot be made complete and durable goes again.
        auto lease = take_staging_lease(folder);
        // The lease comes before the record, so a folder that has a record was already locked when
        // the record appeared. The parent is flushed last, to make the entry of the new folder
        // durable.
        core::Result<void> ready = lease ? write_manifest(folder, manifest) : std::unexpected(lease.error());
        if (ready) ready = sync_directory(parent);
        if (!ready) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            return std::unexpected(std::move(ready).error());
        }
        return RecordingStaging(folder, std::move(*lease), std::move(manifest));
    }
    return std::unexpected(core::Error::busy({"录屏暂存目录冲突过多", "Too many recording staging folders collide"}));
}

RecordingStaging RecordingStaging::adopt(std::filesystem::path folder, core::UniqueFd lease, RecoveryManifest manifest) {
    return RecordingStaging(std::move(folder), std::move(lease), std::move(manifest));
}

core::Result<void> RecordingStaging::mark(StagingPhase phase) {
    RecoveryManifest next = manifest_;
    next.phase = phase;
    // The copy in memory changes only after the write succeeded; on failure manifest_ keeps the
    // old phase.
    BRIVANTA_TRY_VOID(write_manifest(directory_, next));
    manifest_ = std::move(next);
    return {};
}

core::Result<void> RecordingStaging::register_video() {
    BRIVANTA_TRY(auto identity, core::read_path_identity(video_path()));
    if (!identity) return std::unexpected(core::Error::not_found({"录屏文件已经不存在", "The recording file no longer exists"}));
    // The record names the file too, so that a later start or the unfinished-recordings panel can
    // tell the take's own video from one put there afterwards.
    RecoveryManifest next = manifest_;
    next.video_identity = *identity;
    BRIVANTA_TRY_VOID(write_manifest(directory_, next));
    manifest_ = std::move(next);
    return {};
}

core::Result<std::filesystem::path> RecordingStaging::publish(const std::filesystem::path& file) {
    // The identity check applies to the staged video once register_video has noted it. A path that
    // no longer exists reads as an empty identity, which differs from the noted one and is refused
    // as well.
    if (file == video_path() && manifest_.video_identity) {
        BRIVANTA_TRY(auto now, core::read_path_identity(file));
        if (now != manifest_.video_identity)
            return std::unexpected(core::Error::bad_input({"录屏文件已被替换，不能发布", "The recording file was replaced; it is not published"}));
    }
    // The contents are flushed before the move, so that a crash cannot leave the final name on
    // data that never reached the disk.
    BRIVANTA_TRY_VOID(sync_file(file));
    const auto target = destination();
    BRIVANTA_TRY(auto published, core::move_to_fresh_name(file, {.candidate = [&](int attempt) { return numbered(target, attempt); },
                                                                  .attempts = 100,
                                                                  .what = {"发布录屏", "publishing the recording"}}));
    // The rename is an entry in the destination's folder and needs a flush of its own to survive a
    // crash.
    BRIVANTA_TRY_VOID(sync_directory(target.parent_path()));
    return published;
}

core::Result<void> RecordingStaging::remove() {
    std::error_code error;
    std::filesystem::remove_all(directory_, error);
    // Let go after the removal and before the error check, so the lease ends even when some files
    // could not be deleted.
    lease_.reset();
    if (error) return std::unexpected(core::Error::from_errno(error.value(), {"删除录屏暂存目录", "removing the recording staging folder"}));
    return sync_directory(directory_.parent_path());
}

core::Result<void> RecordingStaging::keep_for_recovery() {
    // The phase is written while the lease is still held, so a successful mark is in place before
    // another holder can take the folder. A failed mark does not keep the lease; its error is
    // returned afterwards.
    auto marked = mark(StagingPhase::interrupted);
    lease_.reset();
    return marked;
}

}  // namespace brivanta::recording
