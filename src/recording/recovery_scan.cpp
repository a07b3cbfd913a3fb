/*
 * Lists the interrupted takes in a recordings folder without changing any file. One pass reads the
 * directory and keeps the names that look like staging folders, then each name is opened, its
 * lease tested, its manifest read and its registered files inspected. Lookups go through
 * descriptors opened earlier, and device and inode numbers are compared, so a folder or file
 * swapped midway is noticed. Problems are added as notes to the one report that the whole scan
 * shares, and a bad candidate is dropped while the others are still read.
 */
#include "recording/recovery_scan.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "core/file_io/file_identity.hpp"
#include "core/file_io/unique_fd.hpp"
#include "core/json/utf8.hpp"
#include "recording/recording_staging.hpp"
#include "recording/recovery_manifest.hpp"

namespace brivanta::recording {
namespace {

using Kind = RecoveryDiagnosticKind;

// Checked twice: against the size from fstatat before opening, and against the bytes really read,
// because the file can grow in between.
constexpr std::size_t kManifestBytes = 16'384;

// closedir also closes the descriptor that was handed to fdopendir, so the stream must own a
// descriptor nobody else closes.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// What tells one entry from another taking its place: the file, its size and its last change.
struct EntryStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t changed_seconds = 0;
    long changed_nanoseconds = 0;
    friend bool operator==(const EntryStamp&, const EntryStamp&) = default;
};

// The change time moves on content and metadata changes alike and cannot be set through the usual
// time calls, so a rewrite of equal length in the same inode still alters the stamp.
EntryStamp stamp_of(const struct stat& s) {
    return {s.st_dev, s.st_ino, s.st_size, s.st_ctim.tv_sec, s.st_ctim.tv_nsec};
}

// Takes the error number as an argument so that callers can save errno before other calls
// overwrite it.
core::BilingualText with_errno(const char* zh, const char* en, int error) {
    const std::string reason = std::strerror(error);
    return {std::string(zh) + "：" + reason, std::string(en) + ": " + reason};
}

// These strings are what the report shows, and an interrupted take reads "incomplete". A value
// outside the enumerators would fall through to the same text.
const char* phase_text(StagingPhase phase) {
    switch (phase) {
    case StagingPhase::preparing: return "created";
    case StagingPhase::recording: return "recording";
    case StagingPhase::interrupted: break;
    }
    return "incomplete";
}

// Holds the state of a single scan. The folder path and the cancel callback are kept as
// references, so an instance must not outlive the caller's arguments.
class Scan {
public:
    Scan(const std::filesystem::path& folder, std::chrono::system_clock::time_point now, const std::function<bool()>& cancelled)
        : folder_(folder), now_(now), cancelled_(cancelled) {}

    // Moves the report out on each return path, so it can be called only once per instance.
    RecoveryScanReport run() {
        if (now_ < std::chrono::system_clock::time_point{}) {
            note(folder_, {"系统时间早于 1970-01-01", "The system time lies before 1970-01-01"}, Kind::clock_error);
            return std::move(report_);
        }
        struct stat status {};
        if (::lstat(folder_.c_str(), &status) != 0) {
            // No recordings folder yet: nothing was ever staged in it.
            if (errno != ENOENT) note(folder_, with_errno("无法读取录屏目录", "Cannot read the recordings folder", errno), Kind::directory_read);
            return std::move(report_);
        }
        // lstat reports a symbolic link as itself, so a recordings folder that is a link ends here
        // and is not followed.
        if (!S_ISDIR(status.st_mode)) {
            note(folder_, {"录屏目录不是普通本地目录", "The recordings folder is not an ordinary local directory"}, Kind::path_skipped);
            return std::move(report_);
        }
        // Kept open for the whole scan: read_session resolves candidates relative to this
        // descriptor, so they come from the directory listed here even if the path is later
        // renamed. O_NOFOLLOW covers a link put in place after the lstat above.
        folder_fd_.reset(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // The directory stream closes its descriptor when it ends, and folder_fd_ is still needed
        // by read_session, so the stream gets a duplicate.
        const int listing_fd = folder_fd_ ? ::dup(folder_fd_.get()) : -1;
        std::unique_ptr<DIR, DirCloser> dir(listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr);
        if (!dir) {
            // Saved first because close may change errno. A failed fdopendir leaves the descriptor
            // with us, so it has to be closed by hand.
            const int error = errno;
            if (listing_fd >= 0) ::close(listing_fd);
            note(folder_, with_errno("无法列出录屏目录", "Cannot list the recordings folder", error), Kind::directory_read);
            return std::move(report_);
        }
        std::vector<std::string> candidates;
        for (;;) {
            if (stop()) return std::move(report_);
            // readdir returns null both at the end and on failure, and only errno tells them
            // apart. It is cleared after stop(), since the callback may have left a value in it.
            errno = 0;
            const dirent* entry = ::readdir(dir.get());
            if (entry == nullptr) {
                if (errno != 0) note(folder_, with_errno("读取目录项失败", "Reading a directory entry failed", errno), Kind::directory_read);
                break;
            }
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Tested before counting, so a folder of exactly 2048 entries is not marked truncated;
            // the 2049th entry triggers the note. "." and ".." are passed over above and do not
            // count.
            if (report_.entries_checked == kRecoveryEntryLimit) {
                report_.truncated = true;
                note(folder_, {"已读取 2048 个目录项，其余未检查", "2048 directory entries were read; the rest were not checked"}, Kind::entry_limit);
                break;
            }
            ++report_.entries_checked;
            // Entries with another name, with the bare prefix alone or with invalid UTF-8 are left
            // out without a diagnostic, though they count as checked.
            if (!name.starts_with(kStagingPrefix) || name.size() == kStagingPrefix.size() || !core::json::is_valid_utf8(name)) continue;
            // The 65th matching name ends the listing. The 64 already collected are still read
            // below.
            if (candidates.size() == kRecoveryCandidateLimit) {
                report_.truncated = true;
                note(folder_ / name, {"候选超过 64 个，其余未检查", "More than 64 candidates; the rest were not checked"}, Kind::candidate_limit);
                break;
            }
            candidates.emplace_back(name);
        }
        // Set only once the listing is over, so a scan cancelled during the listing reports zero
        // candidates. One cancelled in the next loop keeps the sessions read so far.
        report_.candidates = candidates.size();
        for (const auto& name : candidates) {
            if (stop()) return std::move(report_);
            if (auto session = read_session(name)) report_.sessions.push_back(std::move(*session));
        }
        return std::move(report_);
    }

private:
    // An empty callback means the scan cannot be cancelled.
    bool stop() {
        if (!cancelled_ || !cancelled_()) return false;
        report_.cancelled = true;
        return true;
    }

    // Keeps the first diagnostics and only counts the later ones: 130 problems leave 128 entries
    // and an omitted count of 2.
    void note(const std::filesystem::path& path, core::BilingualText message, Kind kind) {
        if (report_.diagnostics.size() == kRecoveryDiagnosticsKept) {
            ++report_.omitted_diagnostics;
            return;
        }
        report_.diagnostics.push_back({path, std::move(message), kind});
    }

    // Returns nothing for a candidate that is in use, malformed or changed while being read. Apart
    // from a take in use, which is only counted, each such case leaves a note.
    std::optional<RecoverySession> read_session(const std::string& name) {
        const auto path = folder_ / name;
        struct stat folder_status {};
        if (::fstatat(folder_fd_.get(), name.c_str(), &folder_status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(folder_status.st_mode)) {
            note(path, {"不是普通本地目录", "Not an ordinary local directory"}, Kind::path_skipped);
            return std::nullopt;
        }
        core::UniqueFd session(::openat(folder_fd_.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        // The name is looked up twice, by fstatat and by openat. Equal device and inode numbers
        // show that both reached the same directory.
        if (!session || ::fstat(session.get(), &opened) != 0 || opened.st_ino != folder_status.st_ino || opened.st_dev != folder_status.st_dev) {
            note(path, {"不是普通本地目录", "Not an ordinary local directory"}, Kind::path_skipped);
            return std::nullopt;
        }
        // This first stamp is taken before the manifest is opened and compared again after it was
        // read, so the two enclose the whole read.
        struct stat manifest_before {};
        if (::fstatat(session.get(), "recovery.json", &manifest_before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(manifest_before.st_mode)) {
            note(path / "recovery.json", {"清单不是可用的普通文件", "The manifest is not an ordinary available file"}, Kind::invalid_manifest);
            return std::nullopt;
        }
        if (static_cast<std::uint64_t>(manifest_before.st_size) > kManifestBytes) {
            note(path / "recovery.json", {"清单超过 16384 字节", "The manifest exceeds 16384 bytes"}, Kind::invalid_manifest);
            return std::nullopt;
        }
        // The lease is only tested: a lock we get is let go when the descriptor closes below.
        core::UniqueFd lease(::openat(session.get(), "recovery.lease", O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        if (!lease) {
            if (errno == ENOENT) note(path / "recovery.lease", {"缺少 recovery.lease", "recovery.lease is missing"}, Kind::missing_session_record);
            else note(path / "recovery.lease", with_errno("无法打开占用记录", "Cannot open the session record", errno), Kind::recording_access_check);
            return std::nullopt;
        }
        struct stat lease_status {};
        if (::fstat(lease.get(), &lease_status) != 0 || !S_ISREG(lease_status.st_mode)) {
            note(path / "recovery.lease", {"无法识别占用记录", "Cannot identify the session record"}, Kind::recording_access_check);
            return std::nullopt;
        }
        // A zero start and length cover the file from its beginning to whatever its end is. A
        // write lock needs a descriptor open for writing, hence O_RDWR above, although nothing is
        // written.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        // Does not wait. The lock belongs to the open file description, so it also conflicts with
        // a lock taken through another open in this same process. If granted, it lasts until this
        // method returns, so the manifest and the media files are examined under it.
        if (::fcntl(lease.get(), F_OFD_SETLK, &whole) != 0) {
            // Somebody holds the lease, which is normal for a running recording: it is counted and
            // gets no diagnostic.
            if (errno == EAGAIN || errno == EACCES) ++report_.active_skipped;
            else note(path / "recovery.lease", with_errno("无法检查录制占用", "Cannot test the recording's lock", errno), Kind::recording_access_check);
            return std::nullopt;
        }
        auto manifest = read_manifest(session.get(), path);
        if (!manifest) return std::nullopt;
        // Anything replaced while it was read makes what was read worthless.
        struct stat folder_after {}, manifest_after {}, lease_after {};
        // The folder is looked up by name again, while the manifest and lease are looked up inside
        // the opened folder. The manifest must match in its full stamp; for folder and lease the
        // same inode on the same device is enough.
        if (::fstatat(folder_fd_.get(), name.c_str(), &folder_after, AT_SYMLINK_NOFOLLOW) != 0 ||
            folder_after.st_ino != folder_status.st_ino || folder_after.st_dev != folder_status.st_dev ||
            ::fstatat(session.get(), "recovery.json", &manifest_after, AT_SYMLINK_NOFOLLOW) != 0 ||
            stamp_of(manifest_after) != stamp_of(manifest_before) ||
            ::fstatat(session.get(), "recovery.lease", &lease_after, AT_SYMLINK_NOFOLLOW) != 0 ||
            lease_after.st_ino != lease_status.st_ino || lease_after.st_dev != lease_status.st_dev) {
            note(path, {"扫描期间目录、占用记录或清单已变化", "The folder, its session record or its manifest changed during the scan"},
                 Kind::changed_during_scan);
            return std::nullopt;
        }
        RecoverySession listed;
        listed.folder = path;
        // floor rounds down for negative values too: 1,999 ms gives 1 and -1,500 ms gives -2,
        // where a plain cast would give -1.
        listed.created_unix_seconds = std::chrono::floor<std::chrono::seconds>(std::chrono::milliseconds(manifest->created_unix_ms)).count();
        const auto retention = std::chrono::duration_cast<std::chrono::seconds>(kStagingRetention).count();
        // The comparison subtracts from the maximum because adding first could overflow. Normally
        // the sum is used: a record created at second 1,000 expires at 605,800.
        listed.expires_unix_seconds = listed.created_unix_seconds > std::numeric_limits<std::int64_t>::max() - retention
                                          ? std::numeric_limits<std::int64_t>::max()
                                          : listed.created_unix_seconds + retention;
        const auto now_seconds = std::chrono::duration_cast<std::chrono::seconds>(now_.time_since_epoch()).count();
        // The expiry second itself already counts as expired. run() refused times before 1970, so
        // the cast above cannot round a negative time upwards.
        listed.expired = now_seconds >= listed.expires_unix_seconds;
        listed.phase = phase_text(manifest->phase);
        for (const auto kind : all_recovery_file_kinds()) listed.files.push_back(inspect(session.get(), path, kind, *manifest));
        return listed;
    }

    std::optional<RecoveryManifest> read_manifest(int session, const std::filesystem::path& path) {
        // O_NONBLOCK keeps the open from hanging if a FIFO now stands under this name; the S_ISREG
        // test below then rejects it.
        core::UniqueFd fd(::openat(session, "recovery.json", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
        struct stat status {};
        // One byte more than allowed, so an oversized file shows itself by filling the buffer
        // without being read to its end.
        std::array<char, kManifestBytes + 1> buffer{};
        std::size_t size = 0;
        bool read_ok = fd && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode);
        // Reads until end of file or a full buffer, since read may return less than was asked. An
        // interrupted call is repeated and does not count as a failure.
        while (read_ok && size < buffer.size()) {
            const ssize_t got = ::read(fd.get(), buffer.data() + size, buffer.size() - size);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) read_ok = false;
            if (got <= 0) break;
            size += static_cast<std::size_t>(got);
        }
        if (!read_ok) {
            note(path / "recovery.json", with_errno("无法读取清单", "Cannot read the manifest", errno), Kind::manifest_read);
            return std::nullopt;
        }
        if (size > kManifestBytes) {
            note(path / "recovery.json", {"清单超过 16384 字节", "The manifest exceeds 16384 bytes"}, Kind::invalid_manifest);
            return std::nullopt;
        }
        auto manifest = read_recovery_manifest({buffer.data(), size});
        if (!manifest) {
            note(path / "recovery.json", manifest.error().message(), Kind::invalid_manifest);
            return std::nullopt;
        }
        return std::move(*manifest);
    }

    // The entry starts as missing, so an absent file returns unchanged and without a note. Size
    // and write time are filled in for regular files alone.
    RecoveryFileEntry inspect(int session, const std::filesystem::path& path, RecoveryFileKind kind, const RecoveryManifest& manifest) {
        RecoveryFileEntry entry;
        entry.kind = kind;
        const std::string name = recovery_file_name(kind);
        struct stat status {};
        if (::fstatat(session, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return entry;
            entry.status = RecoveryFileStatus::inspection_failed;
            note(path / name, with_errno("无法检查文件", "Cannot inspect the file", errno), Kind::media_inspection);
            return entry;
        }
        // Symbolic links end here as well, because the lookup does not follow them.
        if (!S_ISREG(status.st_mode)) {
            entry.status = RecoveryFileStatus::skipped;
            note(path / name, {"不是普通文件，已跳过", "Not a regular file; skipped"}, Kind::media_inspection);
            return entry;
        }
        entry.status = RecoveryFileStatus::present;
        entry.size = static_cast<std::uint64_t>(status.st_size);
        entry.written = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) + std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
        if (kind == RecoveryFileKind::video && manifest.video_identity) {
            const auto identity = core::read_path_identity(path / name);
            // An identity that cannot be read, or is absent, counts as differs. Without a
            // registered identity the entry stays at not_registered.
            entry.identity = identity && *identity && **identity == *manifest.video_identity ? RecoveryCheck::matches : RecoveryCheck::differs;
        }
        return entry;
    }

    const std::filesystem::path& folder_;
    const std::chrono::system_clock::time_point now_;
    const std::function<bool()>& cancelled_;
    core::UniqueFd folder_fd_;
    RecoveryScanReport report_;
};

}  // namespace

RecoveryScanReport scan_recovery_sessions(const std::filesystem::path& folder, std::chrono::system_clock::time_point now,
                                          const std::function<bool()>& cancelled) {
    // The temporary lives until run() has returned, which keeps its references to the arguments
    // valid.
    return Scan(folder, now, cancelled).run();
}

}  // namespace brivanta::recording
