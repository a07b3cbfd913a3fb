#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"
#include "platform/runtime_dir.hpp"

namespace brivanta::platform {

using core::Result;

// A mutex named across the processes of one user and display (`Local\…`): an exclusive flock on a
// file in the runtime folder. The kernel drops the lock when its holder dies, however it dies.
// A second acquisition fails even inside the same process, since each acquisition opens the file
// anew and flock locks belong to the open file.
class NamedMutex {
public:
    // Takes the mutex in the runtime folder `runtime` names, or fails at once with a `busy` error
    // naming it.
    static Result<NamedMutex> try_acquire(const RuntimeDirInputs& runtime, std::string_view name);
    // The same, in a given folder (tests, or callers that resolved the runtime folder already).
    static Result<NamedMutex> try_acquire_in(const std::filesystem::path& folder, std::string_view name);

    const std::string& name() const { return name_; }

private:
    NamedMutex(std::string name, core::UniqueFd fd) : name_(std::move(name)), fd_(std::move(fd)) {}

    std::string name_;
    // Dropping it releases the lock. The lock file stays: unlinking it would let a waiter lock a
    // file that a newcomer no longer sees, and two holders would follow.
    core::UniqueFd fd_;
};

// The lock file name for a mutex name: path separators and other unsafe characters become '_',
// so `Local\Brivanta.MVP` is `Local_Brivanta.MVP.lock`.
std::string named_mutex_file_name(std::string_view name);

}  // namespace brivanta::platform
