#include "pin/workspace/workspace_lock.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include <cstdio>

#include "core/data_directory.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/asset_relocation.hpp"
#include "pin/workspace/layout_migration.hpp"

namespace brivanta::pin {
namespace {

constexpr int kLockAttempts = 20;
constexpr std::chrono::milliseconds kLockRetryWait{15};

}  // namespace

core::Result<std::filesystem::path> ensure_runtime_folder(const std::filesystem::path& root) {
    const auto folder = root / kRuntimeFolder;
    BRIVANTA_TRY_VOID(core::ensure_private_directory(folder));
    return folder;
}

core::Result<core::FileLock> lock_pin_workspace(const std::filesystem::path& root, MigrateLayout migrate) {
    BRIVANTA_TRY(const auto folder, ensure_runtime_folder(root));
    const core::BilingualText what{"锁定贴图工作区", "locking the pin workspace"};
    for (int attempt = 1;; ++attempt) {
        auto lock = core::FileLock::try_lock(folder / "workspace.lock", what);
        if (lock && migrate == MigrateLayout::yes) {
            // A failed migration never blocks the workspace: the legacy files stay and the
            // migration runs again under the next lock.
            if (auto migrated = migrate_pin_workspace_layout(root); !migrated)
                std::fprintf(stderr, "Pin workspace layout migration failed: %s\n", migrated.error().message().en.c_str());
            // Assets still lying in a former product folder come over before anything is trimmed.
            (void)relocate_pin_assets_or_report(root);
        }
        if (lock || lock.error().kind() != core::ErrorKind::busy) return lock;
        if (attempt == kLockAttempts) break;
        std::this_thread::sleep_for(kLockRetryWait);
    }
    return std::unexpected(core::Error::busy({"贴图工作区正被另一个 Lumetra 进程使用，请稍后重试",
                                              "The pin workspace is in use by another Lumetra process; try again shortly"}));
}

}  // namespace brivanta::pin
