/*
 * Shares a block of memory between processes of one user through named POSIX shared memory. One
 * side creates the object and owns its name, others open it by the same design name, and each side
 * holds its own mapping. Destroying the owner's block unlinks the name, but mappings already open
 * elsewhere stay usable. Objects left behind by processes that died are removed by a sweep that
 * finds them by name prefix.
 */
#include "platform/shared_block.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "core/file_io/unique_fd.hpp"
#include "platform/process_watch.hpp"

namespace brivanta::platform {

using core::Error;

namespace {

// The user id in the name keeps two users' objects apart in the one namespace they share.
std::string user_prefix() { return fmt::format("lumetra.{}.", ::getuid()); }

core::BilingualText what(std::string_view step_zh, std::string_view step_en, const std::string& name) {
    return {fmt::format("{}共享内存“{}”", step_zh, name), fmt::format("{} the shared memory \"{}\"", step_en, name)};
}

Result<void*> map_view(int fd, std::size_t size, const std::string& name) {
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED) return Error::from_errno(errno, what("映射", "Mapping", name));
    return view;
}

}  // namespace

// Creator, opener and sweep all build names here, so they must agree on this mapping: for user
// 1000, "pin/7" becomes "/lumetra.1000.pin_7".
std::string shared_object_name(std::string_view design_name) {
    std::string name = "/" + user_prefix();
    for (char ch : design_name) {
        const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          ch == '.' || ch == '-' || ch == '_';
        name.push_back(safe ? ch : '_');
    }
    return name;
}

Result<SharedBlock> SharedBlock::create(std::string_view design_name, std::size_t size) {
    const std::string name = shared_object_name(design_name);
    // O_EXCL makes creation fail on an existing name, so a block marked as owner has made the
    // object itself and may unlink it.
    core::UniqueFd fd(::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        const int reason = errno;
        if (reason == EEXIST) {
            return Error::busy({fmt::format("共享内存“{}”已存在", name),
                                fmt::format("The shared memory \"{}\" exists already", name)});
        }
        return Error::from_errno(reason, what("创建", "Creating", name));
    }
    // A new object has length 0, and touching a mapping beyond its end would fault, so it is sized
    // before it is mapped. From here on, each failure must unlink the name, or the next create
    // would report busy.
    if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
        // Saved first, since shm_unlink may overwrite errno.
        const int reason = errno;
        ::shm_unlink(name.c_str());
        return Error::from_errno(reason, what("设置大小", "Sizing", name));
    }
    auto view = map_view(fd.get(), size, name);
    if (!view) {
        ::shm_unlink(name.c_str());
        return view.error();
    }
    // The descriptor closes on return; the mapping stays valid without it.
    return SharedBlock(name, *view, size, true);
}

Result<SharedBlock> SharedBlock::open(std::string_view design_name, std::size_t size) {
    const std::string name = shared_object_name(design_name);
    core::UniqueFd fd(::shm_open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0));
    if (!fd) return Error::from_errno(errno, what("打开", "Opening", name));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return Error::from_errno(errno, what("检查", "Checking", name));
    // Another user's object under our prefix is a plant; a short one would fault on access.
    if (status.st_uid != ::getuid() || static_cast<std::size_t>(status.st_size) < size) {
        return Error::bad_input({fmt::format("共享内存“{}”不属于本用户或大小不符", name),
                                 fmt::format("The shared memory \"{}\" is not ours or has the wrong size", name)});
    }
    BRIVANTA_TRY(void* view, map_view(fd.get(), size, name));
    // Not the owner: dropping this block unmaps the view and leaves the name for its creator.
    return SharedBlock(name, view, size, false);
}

// The source is left with no view and no ownership, so its destructor neither unmaps nor unlinks
// what has moved here.
SharedBlock::SharedBlock(SharedBlock&& other) noexcept
    : name_(std::move(other.name_)),
      view_(std::exchange(other.view_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      owner_(std::exchange(other.owner_, false)) {}

SharedBlock& SharedBlock::operator=(SharedBlock&& other) noexcept {
    if (this != &other) {
        // The old mapping and name must go while view_, size_ and name_ still describe them.
        release();
        name_ = std::move(other.name_);
        view_ = std::exchange(other.view_, nullptr);
        size_ = std::exchange(other.size_, 0);
        owner_ = std::exchange(other.owner_, false);
    }
    return *this;
}

SharedBlock::~SharedBlock() { release(); }

// Clearing the view and the owner flag makes a second call do nothing, so the name is not unlinked
// again after another process may have reused it.
void SharedBlock::release() {
    if (view_ != nullptr) ::munmap(view_, size_);
    if (owner_) ::shm_unlink(name_.c_str());
    view_ = nullptr;
    owner_ = false;
}

// The callback gets the part of the name after the prefix and returns the owner's pid, or nullopt
// to leave the object alone. A pid of 0 or below counts as dead, so a name that cannot be parsed
// must give nullopt.
std::size_t sweep_dead_shared_objects(std::string_view prefix,
                                      const std::function<std::optional<int>(std::string_view rest)>& owner_pid) {
    // The directory lists names without the leading slash, which shm_unlink needs back below. With
    // user 1000 and prefix "pin.", the file "lumetra.1000.pin.42" hands "42" to the callback.
    const std::string wanted = shared_object_name(prefix).substr(1);
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir("/dev/shm"), ::closedir);
    if (!folder) return 0;
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view file = entry->d_name;
        if (!file.starts_with(wanted)) continue;
        const auto pid = owner_pid(file.substr(wanted.size()));
        if (!pid || process_exists(*pid)) continue;
        struct stat status {};
        // Looks at the entry itself, not at the target of a link, before its owner is compared.
        if (::fstatat(::dirfd(folder.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (status.st_uid != ::getuid()) continue;
        if (::shm_unlink(("/" + std::string(file)).c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace brivanta::platform
