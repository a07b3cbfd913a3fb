#pragma once

#include <chrono>
#include <filesystem>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::core {

// An exclusive lock on a lock file (flock), held until dropped; the kernel drops it when its
// holder dies, however it dies. Not re-entrant: every lock opens the file anew and flock locks
// belong to the open file, so a second lock of the same file fails even in the same thread.
// The lock file stays when the lock is dropped: unlinking it would let a waiter lock a file that
// a newcomer no longer sees, and two holders would follow.
class FileLock {
public:
    // Opens the lock file (created 0600 when missing, never through a link at the path) and locks
    // it at once, or fails with `busy` when another holds it. `what` names the step in the
    // messages ("锁定配置" / "locking the settings").
    //   BRIVANTA_TRY(auto lock, FileLock::try_lock(path, {"锁定配置", "locking the settings"}));
    static Result<FileLock> try_lock(const std::filesystem::path& path, const BilingualText& what);

    // The same, waiting up to `limit` for another holder to let go; still held then → `busy`.
    // For short critical sections shared by processes (appending one record to a log).
    static Result<FileLock> lock_within(const std::filesystem::path& path, const BilingualText& what,
                                        std::chrono::milliseconds limit);

    // Whether this lock is still held and guards the file `path` names now. A lock on a file that
    // was since unlinked or replaced at the path excludes nobody who opens the path afresh, so a
    // holder that acts in the lock's name asks this first. A moved-from lock holds nothing.
    bool holds(const std::filesystem::path& path) const;

private:
    explicit FileLock(UniqueFd fd) : fd_(std::move(fd)) {}

    UniqueFd fd_;
};

}  // namespace brivanta::core
