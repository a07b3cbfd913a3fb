#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"

namespace brivanta::platform {

// The system file dialogs of the design (the common open-file and folder dialogs): the desktop's
// own dialog program, zenity, started from an argument vector (never a shell) with the title as
// one argument. One file (no folders, no multiple selection), one folder, several existing files
// (`run_files_dialog`), or the name of a file to create (save as).
enum class FileDialogKind : std::uint8_t { open_file, choose_folder, open_files, save_file };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open_file;
    std::string title;
};

// The chosen path, none when the user dismissed the dialog, or the dialog's failure.
using FileDialogAnswer = core::Result<std::optional<std::filesystem::path>>;

// Shows the dialog and waits until the user answers: call it off the UI thread. A save dialog
// offers `suggested` (folder and name) first when it is not empty.
FileDialogAnswer run_file_dialog(const FileDialogRequest& request, const std::filesystem::path& suggested = {});

// The answer from the dialog program's exit code and standard output: 0 with an absolute path is
// that path (line ends dropped), 1 a dismissal, anything else a failure naming the exit code.
FileDialogAnswer file_dialog_answer(FileDialogKind kind, int exit_code, const std::string& output);

// The chosen files of an `open_files` dialog in the order the dialog gave them; empty when the
// user dismissed it.
using FilesDialogAnswer = core::Result<std::vector<std::filesystem::path>>;
FilesDialogAnswer run_files_dialog(const FileDialogRequest& request);

// The files from the dialog program's exit code and its output, one path per separator
// (`kFilesSeparator`); every path must be absolute.
inline constexpr char kFilesSeparator = '\x1e';
FilesDialogAnswer files_dialog_answer(int exit_code, const std::string& output);

}  // namespace brivanta::platform
