#include "platform/named_mutex.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include <fmt/format.h>


namespace brivanta::platform {

using core::Error;

std::string named_mutex_file_name(std::string_view name) {
    std::string file;
    file.reserve(name.size() + 5);
    for (char ch : name) {
        const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                          (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '_';
        file.push_back(safe ? ch : '_');
    }
    // A name of only dots must not become "." or "..".
    if (file.find_first_not_of('.') == std::string::npos) file = '_' + file;
    return file + ".lock";
}

Result<NamedMutex> NamedMutex::try_acquire(const RuntimeDirInputs& runtime, std::string_view name) {
    BRIVANTA_TRY(auto folder, ensure_runtime_dir(runtime));
    return try_acquire_in(folder, name);
}

Result<NamedMutex> NamedMutex::try_acquire_in(const std::filesystem::path& folder, std::string_view name) {
    const auto path = folder / named_mutex_file_name(name);
    core::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        return Error::from_errno(errno, {fmt::format("打开互斥锁文件“{}”", path.string()),
                                         fmt::format("Opening the mutex file \"{}\"", path.string())});
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        if (reason == EWOULDBLOCK) {
            return Error::busy({fmt::format("互斥锁“{}”已被其他实例持有", name),
                                fmt::format("The mutex \"{}\" is held by another instance", name)});
        }
        return Error::from_errno(reason, {fmt::format("锁定互斥锁“{}”", name),
                                          fmt::format("Locking the mutex \"{}\"", name)});
    }
    return NamedMutex(std::string(name), std::move(fd));
}

}  // namespace brivanta::platform
