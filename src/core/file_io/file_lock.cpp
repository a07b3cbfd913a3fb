#include "core/file_io/file_lock.hpp"

#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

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

Result<FileLock> FileLock::lock_within(const std::filesystem::path& path, const BilingualText& what,
                                      std::chrono::milliseconds limit) {
    // flock has no deadline of its own; the sections it guards last microseconds, so a short
    // sleep between attempts costs nothing and keeps a stuck holder from hanging us.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto locked = try_lock(path, what);
        if (locked || locked.error().kind() != ErrorKind::busy) return locked;
        if (std::chrono::steady_clock::now() >= deadline) return locked;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool FileLock::holds(const std::filesystem::path& path) const {
    if (!fd_) return false;
    // Our open descriptor keeps the inode alive, so its number cannot have been reused.
    struct stat locked {};
    struct stat named {};
    if (::fstat(fd_.get(), &locked) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
    return locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

}  // namespace brivanta::core
