#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/error.hpp"

namespace brivanta::platform {

// The system file dialogs of the design (the common open-file and folder dialogs): the desktop's
// own dialog program, zenity, started from an argument vector (never a shell) with the title as
// one argument. One file (no folders, no multiple selection) or one folder.
enum class FileDialogKind : std::uint8_t { open_file, choose_folder };

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::open_file;
    std::string title;
};

// The chosen path, none when the user dismissed the dialog, or the dialog's failure.
using FileDialogAnswer = core::Result<std::optional<std::filesystem::path>>;

// Shows the dialog and waits until the user answers: call it off the UI thread.
FileDialogAnswer run_file_dialog(const FileDialogRequest& request);

// The answer from the dialog program's exit code and standard output: 0 with an absolute path is
// that path (line ends dropped), 1 a dismissal, anything else a failure naming the exit code.
FileDialogAnswer file_dialog_answer(FileDialogKind kind, int exit_code, const std::string& output);

}  // namespace brivanta::platform
