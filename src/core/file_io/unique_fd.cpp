/*
 * Closes a held descriptor: reset preserves errno, while close empties the owner before the call,
 * preventing a second close.
 */
#include "core/file_io/unique_fd.hpp"

#include <cerrno>

#include <unistd.h>

namespace brivanta::core {

void UniqueFd::reset(int fd) {
    const int saved = errno;
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
    errno = saved;
}

int UniqueFd::close() {
    if (fd_ < 0) return 0;
    return ::close(release()) == 0 ? 0 : errno;
}

}  // namespace brivanta::core
