/*
 * Builds a file's identity from statx on an open descriptor. The path variant first rejects
 * non-regular entries with lstat, then opens the file and hands the descriptor to the other
 * function, so all parts of the identity describe one and the same file even if the path is
 * renamed meanwhile.
 */
#include "core/file_io/file_identity.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#include "core/file_io/unique_fd.hpp"

namespace brivanta::core {

namespace {

Error not_regular_error() {
    return Error::bad_input({"文件不是普通文件，未取得身份", "Cannot identify a non-regular file"});
}

}  // namespace

Result<std::optional<FileIdentity>> read_path_identity(const std::filesystem::path& path) {
    const Error not_regular = not_regular_error();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::optional<FileIdentity>{};
        return Error::from_errno(errno, {"读取文件属性", "reading the file attributes"});
    }
    if (!S_ISREG(info.st_mode)) return not_regular;
    // Opened without following links, so a link swapped in since the lstat is refused.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (errno == ELOOP) return not_regular;
        return Error::from_errno(errno, {"打开文件", "opening the file"});
    }
    BRIVANTA_TRY(FileIdentity identity, read_descriptor_identity(fd.get()));
    return std::optional<FileIdentity>{identity};
}

Result<FileIdentity> read_descriptor_identity(int fd) {
    struct statx details {};
    // AT_EMPTY_PATH makes statx describe fd itself instead of looking up a name.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &details) != 0) {
        return Error::from_errno(errno, {"读取文件身份", "reading the file identity"});
    }
    if (!S_ISREG(details.stx_mode)) return not_regular_error();
    FileIdentity identity;
    // Major number in the high 32 bits, minor in the low: 8 and 1 give 0x800000001, so different
    // pairs never collide.
    identity.device =
        (static_cast<std::uint64_t>(details.stx_dev_major) << 32) | details.stx_dev_minor;
    identity.inode = details.stx_ino;
    // The mask tells which fields were really filled in; without a birth time both parts keep
    // their 0 defaults.
    if ((details.stx_mask & STATX_BTIME) != 0) {
        identity.birth_seconds = details.stx_btime.tv_sec;
        identity.birth_nanoseconds = details.stx_btime.tv_nsec;
    }
    return identity;
}

}  // namespace brivanta::core
