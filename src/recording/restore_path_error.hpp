#pragma once

#include <filesystem>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::recording {

// A file of a recording's output that could not be moved back to staging in a rollback: where it
// is now (its published place), where it was to go, and why the move failed. The rollback keeps
// it among its problems; the files stay where they are.
struct RestorePathError {
    std::filesystem::path from;
    std::filesystem::path to;
    core::Error cause;
};

// "回移路径 <from> -> <to>：<cause>；现有文件保留" /
// "Restore path <from> -> <to>: <cause>; existing files are kept".
core::BilingualText restore_path_error_text(const RestorePathError& error);
// The record as an error of the cause's kind, carrying that text.
core::Error restore_path_error(const RestorePathError& error);

}  // namespace brivanta::recording
