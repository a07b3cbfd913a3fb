/*
 * Tells through flock whether a pin is in use, and holds that lock for a window or a remover. A
 * window creates and locks the lease file in the runtime folder; probes and the removal guard try
 * the same lock without creating the file. Both also look at the older place directly under the
 * root.
 */
#include "pin/workspace/pin_lease.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

#include "core/file_io/unique_fd.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/workspace_lock.hpp"

namespace brivanta::pin {
namespace {

using Probe = ExistingFileLock::State;

// The descriptor goes with the temporary result, so a lock won by a probe lasts only for that
// moment.
Probe probe_lease(const std::filesystem::path& path) { return lock_existing_file(path).state; }

const core::BilingualText kLeaseStep{"锁定贴图租约", "locking the pin lease"};

}  // namespace

ExistingFileLock lock_existing_file(const std::filesystem::path& path) {
    core::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    // Only a missing file is absent; a link (ELOOP) or a denied open (EACCES) counts as held.
    if (!fd) return {errno == ENOENT ? Probe::absent : Probe::held, {}};
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        // A signal merely repeats the attempt; any other failure, a lock held elsewhere included,
        // answers held.
        if (errno != EINTR) return {Probe::held, {}};
    }
    return {Probe::locked, std::move(fd)};
}

core::Result<std::filesystem::path> pin_lease_path(const std::filesystem::path& root, std::string_view pin_id) {
    BRIVANTA_TRY_VOID(check_pin_id(pin_id));
    return root / kRuntimeFolder / (std::string(pin_id) + ".lease");
}

core::Result<core::FileLock> create_pin_lease(const std::filesystem::path& root, std::string_view pin_id) {
    BRIVANTA_TRY_VOID(ensure_runtime_folder(root));
    BRIVANTA_TRY(const auto path, pin_lease_path(root, pin_id));
    return core::FileLock::try_lock(path, kLeaseStep);
}

bool is_pin_in_use(const std::filesystem::path& root, std::string_view pin_id) {
    auto path = pin_lease_path(root, pin_id);
    if (!path) return true;
    if (probe_lease(*path) == Probe::held) return true;
    return probe_lease(root / (std::string(pin_id) + ".lease")) == Probe::held;
}

std::optional<PinRemovalGuard> PinRemovalGuard::acquire(const std::filesystem::path& root, std::string_view pin_id) {
    auto path = pin_lease_path(root, pin_id);
    if (!path) return std::nullopt;
    // The legacy place is only probed: nothing new claims a lease there.
    if (probe_lease(root / (std::string(pin_id) + ".lease")) == Probe::held) return std::nullopt;
    auto lease = lock_existing_file(*path);
    // An absent lease file passes too, and the guard then carries a descriptor that is not open.
    if (lease.state == Probe::held) return std::nullopt;
    return PinRemovalGuard(std::move(lease.fd));
}

}  // namespace brivanta::pin

