#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/file_lock.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::pin {

// An exclusive flock on a file that already exists, taken without creating anything and never
// through a link: absent (nothing there), held (locked elsewhere, or it could not be opened), or
// locked here with the open descriptor. Every remover of shared files takes this before unlinking.
struct ExistingFileLock {
    enum class State : std::uint8_t { absent, held, locked };
    State state = State::absent;
    core::UniqueFd fd;
};
ExistingFileLock lock_existing_file(const std::filesystem::path& path);

// ".runtime/<pin id>.lease" under the root; the id is checked first.
core::Result<std::filesystem::path> pin_lease_path(const std::filesystem::path& root, std::string_view pin_id);

// A pin window's hold on its record: an exclusive flock on the record's lease file, kept for the
// window's life and dropped by the kernel when the process dies. Another process's claim fails.
core::Result<core::FileLock> create_pin_lease(const std::filesystem::path& root, std::string_view pin_id);

// True while some open file (in any process, this one included) holds the pin's lease, in
// ".runtime" or in the root where older versions put it. Errs towards "in use": an invalid id or
// a lease file that cannot be probed counts as held, so its pin's files are kept.
bool is_pin_in_use(const std::filesystem::path& root, std::string_view pin_id);

// Linux unlinks files others hold open, so nothing may delete a pin's files on the strength of an
// earlier `is_pin_in_use`: whoever removes them holds this guard, which takes the pin's lease
// itself (none when the pin is in use) and so keeps a window from claiming the pin meanwhile.
// The guard never creates a lease file that is missing; such a pin cannot be claimed while the
// caller holds the workspace lock, which every claim also takes.
class PinRemovalGuard {
public:
    static std::optional<PinRemovalGuard> acquire(const std::filesystem::path& root, std::string_view pin_id);

private:
    explicit PinRemovalGuard(core::UniqueFd lease) : lease_(std::move(lease)) {}
    core::UniqueFd lease_;  // not open when the lease file is missing
};

}  // namespace brivanta::pin
