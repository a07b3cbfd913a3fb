#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "core/file_io/file_lock.hpp"
#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// Moves `library.sqlite3` of the root to "library.sqlite3.damaged-<unix ms>" (a name that
// replaces nothing) and its side files to that name with their suffixes; a side file that cannot
// be moved is deleted, so that no new database ever takes up an old write-ahead log. Answers the
// new name.
core::Result<std::filesystem::path> set_aside_damaged_database(const std::filesystem::path& root);

// `open_and_load_pin_workspace` for a caller that holds the workspace lock (every writer takes it
// before it opens the database, so only such a caller may move the file): when SQLite says the
// file is no database or a damaged one, it is set aside and reported, and the workspace is read
// from a new database (into which the legacy workspace file, if any, is imported again).
core::Result<PinWorkspace> load_pin_workspace_locked(const std::filesystem::path& root, const core::FileLock& held);

}  // namespace brivanta::pin
