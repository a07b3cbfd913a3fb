#include "core/file_io/file_lock.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

namespace brivanta::core {

Result<FileLock> FileLock::try_lock(const std::filesystem::path& path, const BilingualText& what) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return Error::from_errno(errno, what);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        if (reason == EINTR) continue;
        auto failed = Error::from_errno(reason, what);
        if (reason != EWOULDBLOCK) return failed;
        // Held by another open of the file: `busy`, so a caller can tell this apart and retry.
        return Error(ErrorKind::busy, failed.message());
    }
    return FileLock(std::move(fd));
}

}  // namespace brivanta::core
