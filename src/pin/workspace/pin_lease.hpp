#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/file_lock.hpp"

namespace brivanta::pin {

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
    explicit PinRemovalGuard(std::optional<core::FileLock> lease) : lease_(std::move(lease)) {}
    std::optional<core::FileLock> lease_;
};

}  // namespace brivanta::pin
