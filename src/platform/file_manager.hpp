#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace brivanta::platform {

// The Shell facility's file actions on the freedesktop desktop.

// "file://" and the absolute path with every byte outside the unreserved set and "/" written as
// %XX, so the URI holds no comma, quote or space a receiver could split on.
std::string file_uri(const std::filesystem::path& absolute_path);

// Shows a file in the file manager: `org.freedesktop.FileManager1.ShowItems` over the session bus
// (the file selected), else the file's folder opened with `xdg-open`. The path only ever travels
// as one element of an argument vector or as an encoded URI, never through a shell or a quoted
// command line. A folder or a link is refused ("文件已不存在" / "The file no longer exists").
core::Result<void> reveal_in_file_manager(const std::filesystem::path& path);

// Opens a folder itself (its contents shown): `org.freedesktop.FileManager1.ShowFolders` over the
// session bus, else `xdg-open` with the folder as the one argument. ShowItems would open the
// parent with the folder selected instead. Same rule for the path as above: never a shell.
core::Result<void> open_folder_in_file_manager(const std::filesystem::path& folder);

// Opens a file or folder with its default program: `xdg-open` with the absolute path as its one
// argument, started detached (a handler that keeps running never blocks the caller). A path that
// cannot be read is refused with the system's error; what the opened program does is its own.
core::Result<void> shell_open_path(const std::filesystem::path& path);

// The freedesktop home trash that file managers share: $XDG_DATA_HOME/Trash, else
// $HOME/.local/share/Trash.
core::Result<std::filesystem::path> home_trash_directory(const std::optional<std::string>& xdg_data_home,
                                                         const std::optional<std::string>& home);

// Moves a file into the trash in process: the ".trashinfo" record is created first under a free
// name (which reserves it), then the file is renamed into "files/" without replacing anything.
// A file on another file system than the trash is refused (no copy is made).
core::Result<void> move_to_trash(const std::filesystem::path& path, const std::filesystem::path& trash_directory);

}  // namespace brivanta::platform
