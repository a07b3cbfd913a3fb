#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "core/cancel_token.hpp"
#include "core/error.hpp"

namespace brivanta::image {

using core::Result;

// Whether a finished file may take the place of an existing one at the target.
enum class ReplaceExisting : std::uint8_t { Forbid, Allow };

// One private temporary file beside a target, named ".brivanta-<pid>-<n>.tmp". Dropping it
// deletes the file (a failed deletion is ignored: after a successful move there is nothing left).
// It keeps the descriptor it was created with, so the bytes go into the very file that was
// created exclusively and not into whatever a racing process put at that name later.
class SaveTempFile {
public:
    SaveTempFile(SaveTempFile&& other) noexcept;
    SaveTempFile& operator=(SaveTempFile&&) = delete;
    SaveTempFile(const SaveTempFile&) = delete;
    ~SaveTempFile();

    const std::filesystem::path& path() const { return path_; }
    int descriptor() const { return descriptor_; }

    // Writes all of `bytes` at the current position, retrying interrupted and partial writes.
    Result<void> write_all(std::span<const std::uint8_t> bytes);

    // Flushes the data to the disk and closes the descriptor; the path stays until the move.
    Result<void> sync_and_close();

private:
    friend Result<SaveTempFile> create_save_temp_file(const std::filesystem::path& target);
    SaveTempFile(std::filesystem::path path, int descriptor)
        : path_(std::move(path)), descriptor_(descriptor) {}

    std::filesystem::path path_;
    int descriptor_ = -1;
};

// Creates a new, empty temporary file in the target's folder (exclusive creation, links never
// followed). The first time a process writes into a folder it also removes temporary files that
// earlier processes, now gone, left behind when they crashed between creation and move.
Result<SaveTempFile> create_save_temp_file(const std::filesystem::path& target);

// Writes `bytes` to a temporary file beside `target`, flushes it to the disk, and moves it onto
// the target in one step (the folder is flushed after the move). Nothing is left behind on failure.
Result<void> write_image_file_atomically(std::span<const std::uint8_t> bytes,
                                         const std::filesystem::path& target, ReplaceExisting replace);

// As above, looking at `cancel` before every 256 KiB slice and just before the move: true when
// written, false when cancelled (then no file was created or the temporary file is gone).
Result<bool> write_output_file_cancellable(std::span<const std::uint8_t> bytes,
                                           const std::filesystem::path& target,
                                           ReplaceExisting replace, const core::CancelToken& cancel);

// Moves a finished (closed, synced) temporary file onto the target: true when moved, false when
// `cancel` had fired. The temporary file is dropped in every case.
Result<bool> move_temp_into_place(SaveTempFile temp, const std::filesystem::path& target,
                                  ReplaceExisting replace, const core::CancelToken& cancel);

// Accepts a folder that exists and whose every ancestor is a real local folder, not a link.
Result<void> check_output_folder(const std::filesystem::path& folder);

// Whether two paths are the same text once their components are normalised, ignoring case. No
// file-system access: two spellings of one file through a link compare unequal.
bool paths_equal_ignoring_case(const std::filesystem::path& a, const std::filesystem::path& b);

// Which file a path names: device, inode and birth time, read without following links.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t birth_seconds = 0;
    std::uint32_t birth_nanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// nullopt when nothing is at the path; an error for folders, links and other non-regular entries.
Result<std::optional<FileIdentity>> read_path_identity(const std::filesystem::path& path);

}  // namespace brivanta::image
