#include "image/file_output.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace brivanta::image {

using core::Error;

namespace {

constexpr std::size_t kWriteSliceBytes = 262'144;
constexpr std::string_view kTempPrefix = ".brivanta-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::time_t kStaleTempSeconds = 3600;
constexpr int kTempNameAttempts = 64;

std::atomic<std::uint64_t> temp_sequence{0};

Error invalid_file_name() { return Error::bad_input({"保存文件名无效", "保存文件名无效"}); }

// The last ordinary component of the target, with trailing separators and "." components ignored.
std::optional<std::filesystem::path> ordinary_file_name(const std::filesystem::path& target) {
    std::filesystem::path trimmed = target;
    while (!trimmed.empty()) {
        const auto name = trimmed.filename();
        if (name.empty() || name == ".") {
            const auto parent = trimmed.parent_path();
            if (parent == trimmed) break;  // a root: no name at all
            trimmed = parent;
            continue;
        }
        if (name == "..") return std::nullopt;
        return trimmed;
    }
    return std::nullopt;
}

bool process_exists(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// The pid of a leftover temporary file name, or nullopt when the name is not one of ours.
std::optional<long> temp_file_owner(std::string_view name) {
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return std::nullopt;
    name.remove_prefix(kTempPrefix.size());
    name.remove_suffix(kTempSuffix.size());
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

// Removes temporary files of processes that no longer exist: a crash between creating a
// temporary file and moving it would otherwise leave it in the user's folder for good. Only
// regular files of our own user with our exact name shape are touched; each folder is swept once
// per process, because a process that is alive cleans up after itself. A process id says nothing
// about a writer on another machine sharing the folder or in another process-id namespace, so a
// file is also left alone until it has not been written for an hour; a temporary file lives for
// one save, and every write slice renews its time.
void sweep_stale_temp_files(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder.string()).second) return;
    }
    const std::string folder_text = folder.empty() ? std::string(".") : folder.string();
    const int folder_fd = ::open(folder_text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return;
    DIR* dir = ::fdopendir(folder_fd);
    if (dir == nullptr) {
        ::close(folder_fd);
        return;
    }
    const long own_pid = ::getpid();
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const auto owner = temp_file_owner(entry->d_name);
        if (!owner || *owner == own_pid || process_exists(*owner)) continue;
        struct stat info {};
        if (::fstatat(folder_fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (now - info.st_mtime < kStaleTempSeconds) continue;
        ::unlinkat(folder_fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Makes a finished rename durable sooner. The move has already happened when this runs, so it
// cannot fail the save: a folder we may write into but not open for reading, or a file system
// without folder flushes, still holds the complete new target.
void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves without replacing. renameat2 is refused by some file systems (EINVAL); link + unlink
// gives the same no-replace guarantee there.
int rename_no_replace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::link(from, to) != 0) return -1;
    ::unlink(from);
    return 0;
}

}  // namespace

SaveTempFile::SaveTempFile(SaveTempFile&& other) noexcept
    : path_(std::move(other.path_)), descriptor_(std::exchange(other.descriptor_, -1)) {
    other.path_.clear();
}

SaveTempFile::~SaveTempFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

Result<void> SaveTempFile::write_all(std::span<const std::uint8_t> bytes) {
    if (descriptor_ < 0) return Error::internal("临时文件已关闭");
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno, {"写入临时文件", "writing the temporary file"});
        }
        if (written == 0) return Error::io({"写入临时文件失败：磁盘不接受数据", "Writing the temporary file failed: the disk accepts no bytes"});
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return core::ok();
}

Result<void> SaveTempFile::sync_and_close() {
    if (descriptor_ < 0) return Error::internal("临时文件已关闭");
    // Without this flush a power loss after the rename can leave a target of zero length.
    const int sync_result = ::fsync(descriptor_);
    const int saved = errno;
    ::close(std::exchange(descriptor_, -1));
    if (sync_result != 0) return Error::from_errno(saved, {"刷新临时文件", "flushing the temporary file"});
    return core::ok();
}

Result<SaveTempFile> create_save_temp_file(const std::filesystem::path& target) {
    const auto named = ordinary_file_name(target);
    if (!named) return invalid_file_name();
    const auto folder = named->parent_path();
    sweep_stale_temp_files(folder);
    // Process ids are reused (and small and repeating inside a sandbox), so an earlier process
    // with our id may have crashed and left a file under the name the counter picks: that name is
    // passed over for the next one instead of failing the save.
    for (int attempt = 1;; ++attempt) {
        const auto sequence = temp_sequence.fetch_add(1, std::memory_order_relaxed);
        auto path = folder / fmt::format("{}{}-{}{}", kTempPrefix, ::getpid(), sequence, kTempSuffix);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return SaveTempFile(std::move(path), fd);
        if (errno != EEXIST || attempt == kTempNameAttempts) {
            return Error::from_errno(errno, {"创建临时文件", "creating the temporary file"});
        }
    }
}

Result<bool> move_temp_into_place(SaveTempFile temp, const std::filesystem::path& target,
                                  ReplaceExisting replace, const core::CancelToken& cancel) {
    std::error_code error;
    const auto source = std::filesystem::canonical(temp.path(), error);
    if (error) return Error::from_errno(error.value(), {"解析临时文件路径", "resolving the temporary file"});
    if (target.empty()) return invalid_file_name();
    const auto named = ordinary_file_name(std::filesystem::absolute(target, error));
    if (error) return Error::from_errno(error.value(), {"解析保存目标", "resolving the save target"});
    if (!named) return Error::bad_input({"保存目标没有文件名", "保存目标没有文件名"});
    if (!named->has_parent_path() || named->parent_path() == *named) {
        return Error::bad_input({"保存目标没有父目录", "保存目标没有父目录"});
    }
    const auto folder = std::filesystem::canonical(named->parent_path(), error);
    if (error) return Error::from_errno(error.value(), {"解析保存目录", "resolving the save folder"});
    const auto destination = folder / named->filename();
    if (cancel.is_cancelled()) return false;
    const int moved = replace == ReplaceExisting::Allow
                          ? ::rename(source.c_str(), destination.c_str())
                          : rename_no_replace(source.c_str(), destination.c_str());
    if (moved != 0) return Error::from_errno(errno, {"移动到保存目标", "moving onto the save target"});
    sync_folder(folder);
    return true;
}

Result<bool> write_output_file_cancellable(std::span<const std::uint8_t> bytes,
                                           const std::filesystem::path& target,
                                           ReplaceExisting replace, const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return false;
    BRIVANTA_TRY(auto temp, create_save_temp_file(target));
    while (true) {
        if (cancel.is_cancelled()) return false;  // dropping `temp` deletes it
        if (bytes.empty()) break;
        const auto slice = bytes.first(std::min(bytes.size(), kWriteSliceBytes));
        BRIVANTA_TRY_VOID(temp.write_all(slice));
        bytes = bytes.subspan(slice.size());
    }
    BRIVANTA_TRY_VOID(temp.sync_and_close());
    return move_temp_into_place(std::move(temp), target, replace, cancel);
}

Result<void> write_image_file_atomically(std::span<const std::uint8_t> bytes,
                                         const std::filesystem::path& target, ReplaceExisting replace) {
    BRIVANTA_TRY(bool written, write_output_file_cancellable(bytes, target, replace, {}));
    if (!written) return Error::internal("未取消的写入报告了取消");
    return core::ok();
}

Result<void> check_output_folder(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return Error::bad_input({"输出目录为空", "The output folder is empty"});
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(folder, error).lexically_normal();
    if (error) return Error::from_errno(error.value(), {"解析输出目录", "resolving the output folder"});
    std::filesystem::path walked;
    for (const auto& part : absolute) {
        if (part.empty()) continue;
        walked /= part;
        struct stat info {};
        if (::lstat(walked.c_str(), &info) != 0) {
            return Error::from_errno(errno, {"读取输出目录", "reading the output folder"});
        }
        if (!S_ISDIR(info.st_mode)) {
            return Error::bad_input({"输出目录必须已存在且在本地可用，不能是链接或云端占位目录",
                                     "The output folder must exist locally and cannot be a link or cloud placeholder"});
        }
    }
    return core::ok();
}

bool paths_equal_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto normalise = [](const std::filesystem::path& path) {
        std::string text = path.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return icu::UnicodeString::fromUTF8(text);
    };
    return normalise(a).caseCompare(normalise(b), U_FOLD_CASE_DEFAULT) == 0;
}

Result<std::optional<FileIdentity>> read_path_identity(const std::filesystem::path& path) {
    const Error not_regular = Error::bad_input({"文件不是普通文件，未取得身份", "Cannot identify a non-regular file"});
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::optional<FileIdentity>{};
        return Error::from_errno(errno, {"读取文件属性", "reading the file attributes"});
    }
    if (!S_ISREG(info.st_mode)) return not_regular;
    // Opened without following links, so a link swapped in since the lstat is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) return not_regular;
        return Error::from_errno(errno, {"打开文件", "opening the file"});
    }
    struct statx details {};
    const int result = ::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &details);
    const int saved = errno;
    ::close(fd);
    if (result != 0) return Error::from_errno(saved, {"读取文件身份", "reading the file identity"});
    if (!S_ISREG(details.stx_mode)) return not_regular;
    FileIdentity identity;
    identity.device = (static_cast<std::uint64_t>(details.stx_dev_major) << 32) | details.stx_dev_minor;
    identity.inode = details.stx_ino;
    if ((details.stx_mask & STATX_BTIME) != 0) {
        identity.birth_seconds = details.stx_btime.tv_sec;
        identity.birth_nanoseconds = details.stx_btime.tv_nsec;
    }
    return std::optional<FileIdentity>{identity};
}

}  // namespace brivanta::image
