#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::core {

// Whether a finished file may take the place of an existing one at the target.
enum class ReplaceExisting : std::uint8_t { Forbid, Allow };

// Renames `from` to `to` in one step. Without replacing, anything at `to` (a link included, which
// is never followed) makes the move fail and stays as it was: renameat2(RENAME_NOREPLACE), or
// link + unlink where the file system refuses that flag. `what` names the step in the message of
// a failure. Usage:
//   BRIVANTA_TRY_VOID(move_file(legacy, backup, ReplaceExisting::Allow, {"重命名", "Renaming"}));
Result<void> move_file(const std::filesystem::path& from, const std::filesystem::path& to,
                       ReplaceExisting replace, const BilingualText& what);

// How `move_to_fresh_name` picks the new name.
struct FreshName {
    // The name tried at each attempt (0, 1, ...); each call should give a name not given before.
    std::function<std::filesystem::path(int attempt)> candidate;
    // Names tried before giving up with a `busy` error (every name tried was taken).
    int attempts = 8;
    // The step, as the message of a failed move puts it.
    BilingualText what{"重命名文件", "renaming the file"};
};

// Gives the file at `from` the first candidate name that nothing holds, in one step and without
// replacing anything, and answers that name. A taken name (whatever holds it, a link included) is
// passed over for the next, so no reservation file is needed and none is left behind.
Result<std::filesystem::path> move_to_fresh_name(const std::filesystem::path& from,
                                                 const FreshName& naming);

}  // namespace brivanta::core
