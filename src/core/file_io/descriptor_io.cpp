/*
 * Loops over read and write until the whole span is handled, the file ends or a call fails; an
 * empty span succeeds without any system call.
 */
#include "core/file_io/descriptor_io.hpp"

#include <cerrno>
#include <unistd.h>

namespace brivanta::core {

Result<void> write_all(int fd, std::span<const std::uint8_t> bytes, const BilingualText& what) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno, what);
        }
        // Without this exit a descriptor that keeps accepting nothing would spin the loop forever.
        if (written == 0)
            return Error::io({what.zh + "失败：磁盘不接受数据", what.en + " failed: the disk accepts no bytes"});
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return ok();
}

Result<std::size_t> read_full(int fd, std::span<std::uint8_t> out, const BilingualText& what) {
    std::size_t total = 0;
    while (total < out.size()) {
        const ssize_t got = ::read(fd, out.data() + total, out.size() - total);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno, what);
        }
        // End of file is not an error here: a count below out.size() is the caller's only sign of
        // a short file.
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

}  // namespace brivanta::core
