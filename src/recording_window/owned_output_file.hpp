#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"

// A file the recording window produced and owns: its path and the facts it had when the window
// took it. The window never deletes or reuses a file whose facts no longer match, so a file the
// user edited or replaced outside is left alone.
namespace brivanta::recording_window {

struct OutputFileFacts {
    core::FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const OutputFileFacts&, const OutputFileFacts&) = default;
};

struct OwnedOutputFile {
    std::filesystem::path path;
    OutputFileFacts facts;
};

// The facts of a regular file (links are not followed); none when nothing is at the path.
core::Result<std::optional<OutputFileFacts>> read_output_facts(const std::filesystem::path& path);

// Takes a just-published file: the path must be absolute, the file present and not empty.
core::Result<OwnedOutputFile> take_published_file(const std::filesystem::path& path);

// Whether the file is still the one taken (false when it changed or is gone; an error when it
// cannot be read).
core::Result<bool> owned_output_unchanged(const OwnedOutputFile& file);

// Deletes the file only when it is unchanged; a changed or missing file is left as it is.
core::Result<void> discard_owned_output(const OwnedOutputFile& file);

// After a save wrote `saved`: when it replaced exactly this file and the file was unchanged just
// before (`before`, the facts the save job read at its start), its facts are read again; true when
// refreshed. "刚保存的成品已不存在" when the saved file is gone.
core::Result<bool> refresh_owned_output_after_save(OwnedOutputFile& file, const std::optional<OutputFileFacts>& before,
                                                   const std::filesystem::path& saved);

}  // namespace brivanta::recording_window
