#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"
#include "core/named_thread.hpp"

// Renaming the shown file, or moving it to the Trash, only while it is still the very file the
// viewer loaded. Linux renames no open file by its descriptor, so the rename checks the identity
// on a descriptor held from the folder's, then renames the name without replacing anything
// (renameat2 with RENAME_NOREPLACE): a file swapped in under the same name between that check and
// the rename call is the one small race that remains.
namespace brivanta::viewer {

struct FileMutationRequest {
    std::filesystem::path path;
    core::CancelToken cancel{};
    core::FileIdentity expected{};
    std::uint64_t serial = 0;
    std::optional<std::string> new_name{}; // absent: move to the Trash
    std::filesystem::path trash_directory{}; // where the Trash lives (for a move there)
};

struct Renamed {
    std::filesystem::path destination;
    std::optional<core::FileIdentity> identity; // present when confirmed at the destination
};
struct Recycled {};
struct Unchanged {};
struct Cancelled {};
struct Failed {
    core::BilingualText message;
};
using FileMutationOutcome = std::variant<Renamed, Recycled, Unchanged, Cancelled, Failed>;

// What the request's path names after the run: the expected file, nothing, another file, or not
// known (the check failed, or nothing ran).
enum class SourceAfterState : std::uint8_t { Same, Missing, Changed, Unknown };

struct FileMutationResult {
    SourceAfterState source_after = SourceAfterState::Unknown;
    FileMutationOutcome outcome;
    std::optional<core::BilingualText> notes;
    std::filesystem::path path;
    std::uint64_t serial = 0;
    core::FileIdentity expected{};
};

// The rules for a new leaf name: not empty, at most 255 bytes, not "." or "..", no trailing dot
// or space, no "/" and no control character.
core::Result<void> check_leaf_name(std::string_view name);

// One request run on its own thread "image-file-mutation"; a request cancelled before it starts
// is answered at once without a thread. The thread is joined when the task goes.
class FileMutationTask {
public:
    explicit FileMutationTask(FileMutationRequest request);
    ~FileMutationTask();
    FileMutationTask(const FileMutationTask&) = delete;
    FileMutationTask& operator=(const FileMutationTask&) = delete;

    // The result once the run has ended, handed out once.
    std::optional<FileMutationResult> take();
    // Blocks until the run ends (never on the UI thread).
    FileMutationResult wait();

    struct Slot;

private:
    FileMutationRequest request_;
    std::shared_ptr<Slot> slot_;
    core::NamedThread thread_;
};

// The worker body.
FileMutationResult perform_file_mutation(const FileMutationRequest& request);

SourceAfterState check_source_after(const std::filesystem::path& path, const core::FileIdentity& expected);

}  // namespace brivanta::viewer
