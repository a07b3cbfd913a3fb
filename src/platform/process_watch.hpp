#pragma once

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::platform {

using core::Result;

// Another process watched through a pidfd (a process handle with synchronise access): a
// recycled pid is never mistaken for it, and its descriptor becomes readable when it ends.
class ProcessWatch {
public:
    // A pid that names no process is a `not_found` error.
    static Result<ProcessWatch> open(int pid);

    int fd() const { return fd_.get(); }
    int pid() const { return pid_; }
    // A zero wait: true once the process ended.
    Result<bool> ended() const;
    // A second descriptor for the same process, for another thread's waits.
    Result<ProcessWatch> duplicate() const;

private:
    ProcessWatch(int pid, core::UniqueFd fd) : pid_(pid), fd_(std::move(fd)) {}
    int pid_ = 0;
    core::UniqueFd fd_;
};

// True while a process with this pid exists (it may belong to anyone).
bool process_exists(int pid);

// An unnamed auto-reset event between threads of this process (an eventfd): signal sets it,
// `take` resets it, and its descriptor is readable while it is set, so it can be polled together
// with sockets and process watches.
class WakeEvent {
public:
    static Result<WakeEvent> create();
    Result<void> signal() const;
    // True when it was set; resets it.
    bool take() const;
    int fd() const { return fd_.get(); }

private:
    explicit WakeEvent(core::UniqueFd fd) : fd_(std::move(fd)) {}
    core::UniqueFd fd_;
};

}  // namespace brivanta::platform
