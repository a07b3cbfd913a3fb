#include "platform/named_mutex_watch.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "platform/named_mutex.hpp"

namespace brivanta::platform {

using core::Error;

Result<NamedMutexWatch> NamedMutexWatch::open(const std::filesystem::path& folder, std::string_view name) {
    core::UniqueFd fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd) return Error::from_errno(errno, {"创建文件关闭监视", "Creating a file close watch"});
    // The folder, not the file: the lock file may not exist before the first capture.
    if (::inotify_add_watch(fd.get(), folder.c_str(), IN_CLOSE_WRITE) < 0) {
        return Error::from_errno(errno, {fmt::format("监视文件夹“{}”", folder.string()),
                                         fmt::format("Watching the folder \"{}\"", folder.string())});
    }
    return NamedMutexWatch(folder / named_mutex_file_name(name), std::move(fd));
}

bool NamedMutexWatch::take() const {
    const std::string file = path_.filename().string();
    bool ours = false;
    alignas(inotify_event) std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
        if (got <= 0) return ours;  // drained (EAGAIN), or nothing more to read
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            const char* named = buffer.data() + at + sizeof(inotify_event);
            const std::size_t end = at + sizeof(inotify_event) + event.len;
            if (end > static_cast<std::size_t>(got)) break;
            if (event.len > 0 && file == std::string_view(named, ::strnlen(named, event.len))) ours = true;
            at = end;
        }
    }
}

Result<bool> named_mutex_held(const std::filesystem::path& folder, std::string_view name) {
    const auto path = folder / named_mutex_file_name(name);
    core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) {
        if (errno == ENOENT) return false;  // never taken yet
        return Error::from_errno(errno, {fmt::format("打开互斥锁文件“{}”", path.string()),
                                         fmt::format("Opening the mutex file \"{}\"", path.string())});
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return false;  // free; closing releases it again
    if (errno == EWOULDBLOCK) return true;
    return Error::from_errno(errno, {"检查互斥锁", "Probing the mutex"});
}

}  // namespace brivanta::platform
