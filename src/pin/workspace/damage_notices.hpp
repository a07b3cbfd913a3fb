#pragma once

#include <filesystem>

#include "core/bilingual_text.hpp"
#include "pin/workspace/workspace_rows.hpp"

namespace brivanta::pin {

// What the workspace set aside, told once (by the process that set it aside), in the interface
// language: on standard error and to the next window that shows the recovery notices.

// Rows a save of the database in `root` set aside: records, groups, the meta row's cells.
void report_set_aside_rows(const std::filesystem::path& root, const SetAsideRows& rows);

// A database that was no database or a damaged one, moved to `backup`; a new one took its place.
void report_set_aside_database(const std::filesystem::path& database, const core::BilingualText& reason,
                               const std::filesystem::path& backup);

}  // namespace brivanta::pin
