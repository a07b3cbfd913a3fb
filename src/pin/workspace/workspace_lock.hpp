#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "core/file_io/file_lock.hpp"

namespace brivanta::pin {

// The hidden ".runtime" folder of the root (lock, leases, temporary files), created when missing.
core::Result<std::filesystem::path> ensure_runtime_folder(const std::filesystem::path& root);

// The lock every read-modify-write of the workspace holds, across processes: an exclusive flock
// on ".runtime/workspace.lock", tried 20 times 15 ms apart (the ~300 ms the database's busy wait
// matches), then the busy message. Dropping the lock releases it. Database transactions always
// nest inside it, never the other way round.
core::Result<core::FileLock> lock_pin_workspace(const std::filesystem::path& root);

}  // namespace brivanta::pin
