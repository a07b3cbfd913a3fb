#include "core/file_io/atomic_write.hpp"

#include "core/file_io/descriptor_io.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace brivanta::core {

namespace {

constexpr std::size_t kWriteSliceBytes = 262'144;
constexpr std::time_t kStaleTempSeconds = 3600;

std::atomic<std::uint64_t> temp_sequence{0};

Error invalid_file_name() { return Error::untranslated(ErrorKind::bad_input, "保存文件名无效"); }

mode_t permissions_of(FileAccess access) { return access == FileAccess::OwnerOnly ? 0600 : 0644; }

// The last ordinary component of the target, with trailing separators and "." components ignored.
std::optional<std::filesystem::path> ordinary_file_name(const std::filesystem::path& target) {
    std::filesystem::path trimmed = target;
    while (!trimmed.empty()) {
        const auto name = trimmed.filename();
        if (name.empty() || name == ".") {
            const auto parent = trimmed.parent_path();
            if (parent == trimmed) break; // a root: no name at all
            trimmed = parent;
            continue;
        }
        if (name == "..") return std::nullopt;
        return trimmed;
    }
    return std::nullopt;
}

bool process_exists(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// The pid of a leftover temporary file name, or nullopt when the name is not of this naming.
std::optional<long> temp_file_owner(std::string_view name, const TempFileOptions& naming) {
    if (!name.starts_with(naming.prefix) || !name.ends_with(naming.suffix)) return std::nullopt;
    name.remove_prefix(naming.prefix.size());
    name.remove_suffix(naming.suffix.size());
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size()) return std::nullopt;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 4'194'304) return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    for (char c : name.substr(dash + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    return pid;
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Each folder is swept once per process and naming on the first temporary file made there,
// because a process that is alive cleans up after itself.
void sweep_stale_temp_files(const std::filesystem::path& folder, const TempFileOptions& naming) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        const auto key = fmt::format("{}\n{}\n{}", folder.string(), naming.prefix, naming.suffix);
        if (!swept.insert(key).second) return;
    }
    remove_stale_temp_files(folder, naming);
}

// Makes a finished rename durable sooner. The move has already happened when this runs, so it
// cannot fail the save: a folder we may write into but not open for reading, or a file system
// without folder flushes, still holds the complete new target.
void sync_folder(const std::filesystem::path& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

// Removes temporary files of processes that no longer exist: a crash between creating a
// temporary file and moving it would otherwise leave it in the user's folder for good. Only
// regular files of our own user with this naming's exact shape are touched. A process id says
// nothing about a writer on another machine sharing the folder or in another process-id
// namespace, so a file is also left alone until it has not been written for an hour; a temporary
// file lives for one save, and every write slice renews its time.
void remove_stale_temp_files(const std::filesystem::path& folder, const TempFileOptions& naming) {
    const std::string folder_text = folder.empty() ? std::string(".") : folder.string();
    UniqueFd folder_fd(::open(folder_text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_fd) return;
    // The stream owns the descriptor from here on: closedir closes it.
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(folder_fd.get()));
    if (!dir) return;
    const int dir_fd = folder_fd.release();
    const long own_pid = ::getpid();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir.get())) {
        const auto owner = temp_file_owner(entry->d_name, naming);
        if (!owner || *owner == own_pid || process_exists(*owner)) continue;
        struct stat info {};
        if (::fstatat(dir_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (now - info.st_mtime < kStaleTempSeconds) continue;
        ::unlinkat(dir_fd, entry->d_name, 0);
    }
}

SaveTempFile::SaveTempFile(SaveTempFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::move(other.descriptor_)) {
    other.path_.clear();
}

SaveTempFile::~SaveTempFile() {
    descriptor_.reset();
    if (!path_.empty()) ::unlink(path_.c_str());
}

Result<void> SaveTempFile::write_all(std::span<const std::uint8_t> bytes) {
    if (!descriptor_) return Error::internal("临时文件已关闭");
    return core::write_all(descriptor_.get(), bytes, {"写入临时文件", "writing the temporary file"});
}

Result<void> SaveTempFile::sync() {
    if (!descriptor_) return Error::internal("临时文件已关闭");
    // Without this flush a power loss after the rename can leave a target of zero length.
    if (::fsync(descriptor_.get()) != 0)
        return Error::from_errno(errno, {"刷新临时文件", "flushing the temporary file"});
    return ok();
}

Result<void> SaveTempFile::check_still_named() const {
    if (!descriptor_) return Error::internal("临时文件已关闭");
    struct stat own {};
    struct stat named {};
    if (::fstat(descriptor_.get(), &own) != 0)
        return Error::from_errno(errno, {"检查临时文件", "checking the temporary file"});
    if (::lstat(path_.c_str(), &named) != 0)
        return Error::from_errno(errno, {"检查临时文件", "checking the temporary file"});
    if (own.st_dev != named.st_dev || own.st_ino != named.st_ino) {
        return Error::io({"临时文件在写入期间被替换，未保存", "The temporary file was replaced while it was written; nothing was saved"});
    }
    return ok();
}

Result<SaveTempFile> create_save_temp_file(const std::filesystem::path& target,
                                           const TempFileOptions& options) {
    const auto named = ordinary_file_name(target);
    if (!named) return invalid_file_name();
    const auto folder = named->parent_path();
    sweep_stale_temp_files(folder, options);
    for (int attempt = 1;; ++attempt) {
        const auto sequence = temp_sequence.fetch_add(1, std::memory_order_relaxed);
        auto path =
            folder / fmt::format("{}{}-{}{}", options.prefix, ::getpid(), sequence, options.suffix);
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           permissions_of(options.access)));
        if (fd) return SaveTempFile(std::move(path), std::move(fd));
        const int reason = errno;
        if (reason == EEXIST && attempt < options.attempts) continue;
        auto failed = Error::from_errno(reason, options.what);
        if (reason != EEXIST) return failed;
        // Every name tried was taken: `busy`, so a caller can tell this apart from a refused open.
        return Error(ErrorKind::busy, failed.message());
    }
}

Result<bool> move_temp_into_place(SaveTempFile temp, const std::filesystem::path& target,
                                  ReplaceExisting replace, const CancelToken& cancel) {
    // The temporary name itself is moved: resolving it would follow a link put in its place.
    BRIVANTA_TRY_VOID(temp.check_still_named());
    std::error_code error;
    if (target.empty()) return invalid_file_name();
    const auto named = ordinary_file_name(std::filesystem::absolute(target, error));
    if (error)
        return Error::from_errno(error.value(), {"解析保存目标", "resolving the save target"});
    if (!named) return Error::untranslated(ErrorKind::bad_input, "保存目标没有文件名");
    if (!named->has_parent_path() || named->parent_path() == *named) {
        return Error::untranslated(ErrorKind::bad_input, "保存目标没有父目录");
    }
    const auto folder = std::filesystem::canonical(named->parent_path(), error);
    if (error)
        return Error::from_errno(error.value(), {"解析保存目录", "resolving the save folder"});
    const auto destination = folder / named->filename();
    if (cancel.is_cancelled()) return false;
    BRIVANTA_TRY_VOID(
        move_file(temp.path(), destination, replace, {"移动到保存目标", "moving onto the save target"}));
    sync_folder(folder);
    return true;
}

Result<bool> write_file_atomically(std::span<const std::uint8_t> bytes,
                                   const std::filesystem::path& target,
                                   const AtomicWriteOptions& options, const CancelToken& cancel) {
    if (cancel.is_cancelled()) return false;
    BRIVANTA_TRY(auto temp, create_save_temp_file(target, {.access = options.access}));
    while (true) {
        if (cancel.is_cancelled()) return false; // dropping `temp` deletes it
        if (bytes.empty()) break;
        const auto slice = bytes.first(std::min(bytes.size(), kWriteSliceBytes));
        BRIVANTA_TRY_VOID(temp.write_all(slice));
        bytes = bytes.subspan(slice.size());
    }
    BRIVANTA_TRY_VOID(temp.sync());
    return move_temp_into_place(std::move(temp), target, options.replace, cancel);
}

Result<void> write_file_atomically(std::span<const std::uint8_t> bytes,
                                   const std::filesystem::path& target,
                                   const AtomicWriteOptions& options) {
    BRIVANTA_TRY(bool written, write_file_atomically(bytes, target, options, CancelToken{}));
    if (!written) return Error::internal("未取消的写入报告了取消");
    return ok();
}

}  // namespace brivanta::core
