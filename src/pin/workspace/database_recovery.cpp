/*
 * Replaces a damaged pin database with a new one so that the workspace can still be loaded. The
 * damaged file and its side files are moved away first, then the user is told, then loading is
 * tried once more. The caller must hold the workspace lock throughout.
 */
#include "pin/workspace/database_recovery.hpp"

#include <cerrno>

#include <fmt/format.h>
#include <unistd.h>

#include "core/file_io/file_move.hpp"
#include "pin/workspace/damage_notices.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/library_database.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
core::Result<std::filesystem::path> set_aside_damaged_database(const std::filesystem::path& root) {
    const auto database = root / kLibraryDatabaseName;
    // Taken once, so that all attempts share one stamp and differ only in the number at the end.
    const auto stamp = now_unix_ms();
    BRIVANTA_TRY(const auto backup,
                 core::move_to_fresh_name(
                     database, {.candidate =
                                    [&](int attempt) {
                                        // With stamp 1700 the first candidate is
                                        // "library.sqlite3.damaged-1700", and later ones add ".1",
                                        // ".2" and so on.
                                        const auto name = fmt::format("{}.damaged-{}", kLibraryDatabaseName, stamp);
                                        return root / (attempt == 0 ? name : fmt::format("{}.{}", name, attempt));
                                    },
                                .attempts = 16,
                                .what = {"移开损坏的贴图数据库", "setting the damaged pin database aside"}}));
    for (const std::string_view suffix : kLibrarySidecarSuffixes) {
        const auto side = library_side_file(database, suffix);
        const auto moved = core::move_file(side, library_side_file(backup, suffix), core::ReplaceExisting::Forbid,
                                           {"移开损坏的贴图数据库", "setting the damaged pin database aside"});
        // Most often there is simply no such side file, which is fine.
        if (moved || moved.error().detail() == ENOENT) continue;
        if (::unlink(side.c_str()) != 0 && errno != ENOENT)
            return std::unexpected(core::Error::from_errno(errno, {"删除损坏贴图数据库的附属文件",
                                                                   "deleting a side file of the damaged pin database"}));
    }
    return backup;
}

core::Result<PinWorkspace> load_pin_workspace_locked(const std::filesystem::path& root, const core::FileLock&) {
    auto loaded = open_and_load_pin_workspace(root);
    // Errors other than damage go back to the caller and the file stays where it is.
    if (loaded || !is_database_damage(loaded.error())) return loaded;
    BRIVANTA_TRY(const auto backup, set_aside_damaged_database(root));
    report_set_aside_database(root / kLibraryDatabaseName, loaded.error().message(), backup);
    // Tried once only: a second failure is returned as it is.
    return open_and_load_pin_workspace(root);
}

}  // namespace brivanta::pin
