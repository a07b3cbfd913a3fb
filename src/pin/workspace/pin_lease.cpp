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

enum class LeaseProbe : std::uint8_t { absent, free, held };

// Looks at one lease place without creating anything: an existing file is opened (never through
// a link) and locked for a moment; a lock held elsewhere, or any failure but a missing file,
// means held.
LeaseProbe probe_lease(const std::filesystem::path& path) {
    core::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return errno == ENOENT ? LeaseProbe::absent : LeaseProbe::held;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return LeaseProbe::held;
    }
    return LeaseProbe::free;
}

const core::BilingualText kLeaseStep{"锁定贴图租约", "locking the pin lease"};

}  // namespace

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
    if (probe_lease(*path) == LeaseProbe::held) return true;
    return probe_lease(root / (std::string(pin_id) + ".lease")) == LeaseProbe::held;
}

std::optional<PinRemovalGuard> PinRemovalGuard::acquire(const std::filesystem::path& root, std::string_view pin_id) {
    auto path = pin_lease_path(root, pin_id);
    if (!path) return std::nullopt;
    // The legacy place is only probed: nothing new claims a lease there.
    if (probe_lease(root / (std::string(pin_id) + ".lease")) == LeaseProbe::held) return std::nullopt;
    switch (probe_lease(*path)) {
        case LeaseProbe::held: return std::nullopt;
        case LeaseProbe::absent: return PinRemovalGuard(std::nullopt);
        case LeaseProbe::free: break;
    }
    auto lease = core::FileLock::try_lock(*path, kLeaseStep);
    if (!lease) return std::nullopt;
    return PinRemovalGuard(std::move(*lease));
}

}  // namespace brivanta::pin

