#include "pin/workspace/file_sweep.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/file_move.hpp"
#include "pin/content/capture_source_archive.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_lease.hpp"

namespace brivanta::pin {
namespace {

// Regular files only: links and folders are never followed or touched.
std::vector<std::filesystem::path> regular_files(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        if (it->symlink_status(status_error).type() == std::filesystem::file_type::regular)
            files.push_back(it->path());
    }
    return files;
}

// The first record (image looked at before original) whose asset names share the stem.
const PinRecord* stem_owner(const PinWorkspace& workspace, std::string_view stem) {
    for (const auto& record : workspace.pins) {
        for (const auto* name : {&record.image_file, &record.original_file}) {
            if (!*name) continue;
            const auto parsed = parse_pin_asset_name(**name);
            if (parsed && parsed->stem == stem) return &record;
        }
    }
    return nullptr;
}

// Moves the file into the quarantine folder under a name that replaces nothing, and stamps it
// with the present time, which the grace period counts from (a rename keeps the old times).
void quarantine(const std::filesystem::path& root, const std::filesystem::path& file) {
    const auto folder = root / kQuarantineFolder;
    if (!core::ensure_private_directory(folder)) return;
    const std::string name = file.filename().string();
    auto moved = core::move_to_fresh_name(
        file, {.candidate = [&](int attempt) {
                   return folder / (attempt == 0 ? name : fmt::format("{}.{}", name, attempt));
               },
               .attempts = 64,
               .what = {"隔离贴图资源", "setting the pin asset aside"}});
    if (moved) ::utimensat(AT_FDCWD, moved->c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

void sweep_assets(const std::filesystem::path& root, const PinWorkspace& workspace, const SweepOptions& options) {
    for (const auto& file : regular_files(root / kPinAssetFolder)) {
        const std::string name = file.filename().string();
        const auto parsed = parse_pin_asset_name(name);
        if (!parsed) continue;
        const PinRecord* owner = stem_owner(workspace, parsed->stem);
        if (!owner) {
            quarantine(root, file);
            continue;
        }
        if (owner->image_file == name || owner->original_file == name) continue;
        if (options.excluded_pin == owner->id) {
            quarantine(root, file);
            continue;
        }
        // The pin's own window may still show this version: take its lease while moving it.
        if (const auto guard = PinRemovalGuard::acquire(root, owner->id)) quarantine(root, file);
    }
}

void expire_quarantine(const std::filesystem::path& root, const SweepOptions& options) {
    const auto oldest = std::chrono::system_clock::to_time_t(options.now - kQuarantineGrace);
    for (const auto& file : regular_files(root / kQuarantineFolder)) {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0) continue;
        if (status.st_mtim.tv_sec < oldest) ::unlink(file.c_str());
    }
}

// Up to 256 MiB each: the snapshot or original a publication wrote, the staged capture-source
// archive, a copy relocated from a former folder.
void sweep_publication_temporaries(const std::filesystem::path& root) {
    for (const std::string_view prefix : {kSnapshotTempPrefix, kArchiveStagingPrefix, kRelocationTempPrefix}) {
        core::TempFileOptions naming;
        naming.prefix = prefix;
        core::remove_stale_temp_files(root / kPinAssetFolder, naming);
    }
}

void sweep_runtime_files(const std::filesystem::path& root, const PinWorkspace& workspace,
                         std::chrono::system_clock::time_point now) {
    for (const auto& file : regular_files(root / kRuntimeFolder)) {
        const std::string name = file.filename().string();
        if (const auto temp = legacy_temp_file(name)) {
            if (!legacy_temp_abandoned(file, now)) continue;
            if (temp->owner.empty()) {
                ::unlink(file.c_str());
            } else if (const auto guard = PinRemovalGuard::acquire(root, temp->owner)) {
                ::unlink(file.c_str());
            }
            continue;
        }
        if (!name.ends_with(".lease")) continue;
        const std::string id = name.substr(0, name.size() - 6);
        if (!is_workspace_id(id, "pin") || find_pin_record(workspace, id)) continue;
        // Unlinking a lease file another process holds would let a third lock a new file of the
        // same name: only a lease taken here is removed.
        if (const auto guard = PinRemovalGuard::acquire(root, id)) ::unlink(file.c_str());
    }
}

}  // namespace

std::optional<LegacyTempFile> legacy_temp_file(std::string_view name) {
    if (!name.ends_with(".tmp")) return std::nullopt;
    name.remove_suffix(4);
    if (auto owner = is_own_pin_asset_name(name)) return LegacyTempFile{std::move(*owner)};
    if (is_workspace_id(name, "workspace")) return LegacyTempFile{};
    return std::nullopt;
}

bool legacy_temp_abandoned(const std::filesystem::path& file, std::chrono::system_clock::time_point now) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return false;
    const auto written = std::chrono::system_clock::time_point(std::chrono::seconds(status.st_mtim.tv_sec));
    return written <= now && now - written > kLegacyTempAge;
}

void sweep_pin_workspace_files(const std::filesystem::path& root, const PinWorkspace& workspace,
                               const SweepOptions& options) {
    if (!options.deletion_allowed) return;
    sweep_assets(root, workspace, options);
    expire_quarantine(root, options);
    sweep_publication_temporaries(root);
    sweep_runtime_files(root, workspace, options.now);
}

}  // namespace brivanta::pin
