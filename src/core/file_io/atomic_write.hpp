#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/file_move.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::core {

// Who may read a new file: everyone (0644) or its owner alone (0600), both before the umask.
enum class FileAccess : std::uint8_t { Shared, OwnerOnly };

// How temporary files beside a target are named and created: "<prefix><pid>-<n><suffix>".
struct TempFileOptions {
    std::string_view prefix = ".brivanta-";
    std::string_view suffix = ".tmp";
    // Names tried before giving up with a `busy` error (every name tried was taken).
    int attempts = 64;
    FileAccess access = FileAccess::Shared;
    // The step, as the message of a failed creation puts it.
    BilingualText what{"创建临时文件", "creating the temporary file"};
};

// One private temporary file beside a target. Dropping it deletes the file (a failed deletion is
// ignored: after a successful move there is nothing left). It keeps the descriptor it was created
// with until it is dropped, so the bytes go into the very file that was created exclusively and
// not into whatever a racing process put at that name later, and the move can tell whether the
// name still holds that file (an open file's inode cannot be reused meanwhile).
class SaveTempFile {
public:
    SaveTempFile(SaveTempFile&& other) noexcept;
    SaveTempFile& operator=(SaveTempFile&&) = delete;
    SaveTempFile(const SaveTempFile&) = delete;
    ~SaveTempFile();

    const std::filesystem::path& path() const { return path_; }
    // -1 once moved from.
    int descriptor() const { return descriptor_.get(); }

    // Writes all of `bytes` at the current position, retrying interrupted and partial writes.
    Result<void> write_all(std::span<const std::uint8_t> bytes);

    // Flushes the data to the disk. The descriptor stays open until the file is dropped.
    Result<void> sync();

    // Fails unless the temporary name still holds the file this object created (not a link or
    // another file put there since).
    Result<void> check_still_named() const;

private:
    friend Result<SaveTempFile> create_save_temp_file(const std::filesystem::path& target,
                                                      const TempFileOptions& options);
    SaveTempFile(std::filesystem::path path, UniqueFd descriptor)
        : path_(std::move(path)), descriptor_(std::move(descriptor)) {}

    std::filesystem::path path_;
    UniqueFd descriptor_;
};

// Creates a new, empty temporary file in the target's folder (O_CREAT|O_EXCL|O_NOFOLLOW|O_CLOEXEC).
// A name taken already (process ids are reused, so a crashed earlier process may hold the next
// one) is passed over for the next. The first time a process writes into a folder it also removes
// temporary files of this naming that earlier processes, now gone, left behind when they crashed
// between creation and move.
Result<SaveTempFile> create_save_temp_file(const std::filesystem::path& target,
                                           const TempFileOptions& options = {});

// That sweep on demand, for an owner that tidies a folder of its own after every change instead
// of once per process: removes the regular files of this user with the naming's shape whose
// process no longer exists and which were not written for an hour.
void remove_stale_temp_files(const std::filesystem::path& folder, const TempFileOptions& naming);

// Moves a finished (synced) temporary file onto the target: true when moved, false when `cancel`
// had fired. The name that is moved is the temporary name itself, never what a link there points
// at, and it must still hold the file this process created: anything else put in its place is
// refused, and the target stays as it was. Without replacing, the move is renameat2(RENAME_NOREPLACE) (link +
// unlink where the file system refuses that flag). The folder is flushed after the move. The
// temporary file is dropped in every case.
Result<bool> move_temp_into_place(SaveTempFile temp, const std::filesystem::path& target,
                                  ReplaceExisting replace, const CancelToken& cancel);

struct AtomicWriteOptions {
    ReplaceExisting replace = ReplaceExisting::Forbid;
    FileAccess access = FileAccess::Shared;
};

// Writes `bytes` to a temporary file beside `target`, flushes it to the disk, and moves it onto
// the target in one step. Nothing is left behind on failure. Usage:
//   BRIVANTA_TRY_VOID(write_file_atomically(bytes, path, {.replace = ReplaceExisting::Allow}));
Result<void> write_file_atomically(std::span<const std::uint8_t> bytes,
                                   const std::filesystem::path& target,
                                   const AtomicWriteOptions& options = {});

// As above, looking at `cancel` before every 256 KiB slice and just before the move: true when
// written, false when cancelled (then no file was created or the temporary file is gone).
Result<bool> write_file_atomically(std::span<const std::uint8_t> bytes,
                                   const std::filesystem::path& target,
                                   const AtomicWriteOptions& options, const CancelToken& cancel);

}  // namespace brivanta::core
