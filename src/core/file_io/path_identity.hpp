#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace brivanta::core {

// Whether two paths name one file, for writers that must never overwrite one of their own sources.

// The canonical form of `path` (links, "." and ".." resolved); for a file that does not exist yet,
// its resolved folder with the last name appended, so that a target has a stable name before it
// is written. None for an empty path, one without a folder or a name, or an unresolvable folder.
std::optional<std::filesystem::path> normalize_path(const std::filesystem::path& path);

// True when both paths have a normal form and the forms are equal, letters compared without
// regard to case (ASCII letters only, so no locale changes the answer: a writer refuses rather
// than risks its source on a file system that folds case), or when both exist and are one file
// (device and inode: a hard link too).
bool is_same_normalized_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The folder a file lives in: its parent, or "." for a bare name (which lives in the working folder).
std::filesystem::path folder_of(const std::filesystem::path& file);

// The texts compared without regard to ASCII case and without any resolution, for lists whose
// entries are canonical already.
bool paths_equal_ignore_case(std::string_view a, std::string_view b);

}  // namespace brivanta::core
