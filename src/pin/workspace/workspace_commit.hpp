#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "pin/workspace/pin_workspace.hpp"
#include "pin/workspace/trimming.hpp"

namespace brivanta::pin {

struct CommitOptions {
    TrimOptions trim{};
    // Runs after every check passed and just before the rows are written (a publication moves
    // its finished files into place here); its failure ends the commit with nothing stored.
    std::function<core::Result<void>()> before_save{};
    // The pin whose own window commits: its older file versions go although it holds its lease.
    std::optional<std::string> sweep_excluded_pin{};
};

struct CommitReport {
    // Records the 256 MiB budget removed (pins not open, possibly kept for the next start): they
    // are also logged in ".runtime/space-trim.log", and `notice` tells the user.
    std::vector<TrimmedPin> trimmed_for_space;
    std::optional<core::BilingualText> notice;
};

// The save step of every change, under the caller's workspace lock: trim, add 1 to the revision
// ("工作区版本计数溢出" at its largest value), check the sizes, store the rows in one write
// transaction, then sweep files no record needs. The stored workspace changes only when the save
// succeeds; `workspace` holds the saved state afterwards.
core::Result<CommitReport> commit_pin_workspace(const std::filesystem::path& root, PinWorkspace& workspace,
                                                const CommitOptions& options = {});

// Adds 1 to the in-memory revision, or fails at its largest value.
core::Result<void> advance_revision(PinWorkspace& workspace);

}  // namespace brivanta::pin
