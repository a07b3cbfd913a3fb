#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::platform {

using core::Result;

// A named mutex (see named_mutex.hpp) watched from outside, for a process that waits for its
// release without a clock. Its descriptor becomes readable when someone who opened the lock file
// for writing closes it: the holder releasing it or dying, or a try that found it held. The
// probe below opens the file read-only, so probing never wakes the watch.
class NamedMutexWatch {
public:
    static Result<NamedMutexWatch> open(const std::filesystem::path& folder, std::string_view name);

    int fd() const { return fd_.get(); }
    // Reads the pending notices: true when one was about this mutex's file.
    bool take() const;

private:
    NamedMutexWatch(std::filesystem::path path, core::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    std::filesystem::path path_;
    core::UniqueFd fd_;  // an inotify instance watching the folder
};

// Whether someone holds the named mutex in `folder` now. The probe opens the lock file read-only
// (so a watch never sees it) and takes the lock for no longer than the test itself.
Result<bool> named_mutex_held(const std::filesystem::path& folder, std::string_view name);

}  // namespace brivanta::platform
