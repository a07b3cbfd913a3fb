/*
 * Carries a workspace whose files lie flat in its root over to the current folder layout. The list
 * of legacy files is taken first and drives the rest: an empty list ends the call, and the same
 * list is walked again at the end for deletion. In between, records get new asset names, each file
 * is linked or copied to its new place, and the workspace is saved. Old files are unlinked only
 * after that save, so an earlier failure leaves them in place for the stored records that still
 * name them.
 */
#include "pin/workspace/layout_migration.hpp"

#include <cerrno>
#include <chrono>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/file_sweep.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/workspace_commit.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
namespace {

// 256 MiB. It applies only when a copy has to be made; a hard link reads no bytes.
constexpr std::uint64_t kMaxAssetBytes = 268'435'456;

// The kind decides how a file is deleted after the save: a lock goes without asking, a lease after
// locking that very file, an asset under its pin's guard, and a temporary file under the guard
// only if it has an owner.
enum class LegacyKind : std::uint8_t { asset, lease, lock, temp };

struct LegacyFile {
    std::filesystem::path path;
    LegacyKind kind;
    std::string owner;  // the pin of an asset, a lease or an asset's temporary file
};

// A former writer's temporary file is only taken once it was given up: one still being written
// stays for a later pass instead of running the migration over and over meanwhile.
std::vector<LegacyFile> legacy_files(const std::filesystem::path& root) {
    const auto now = std::chrono::system_clock::now();
    std::vector<LegacyFile> files;
    // A root that can't be opened gives the end iterator at once, and an error midway stops the
    // walk; the answer is then whatever was found so far.
    std::error_code error;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        // Looks at the entry itself, so a symbolic link with a matching name is passed over and
        // neither triggers the migration nor gets deleted.
        if (it->symlink_status(status_error).type() != std::filesystem::file_type::regular) continue;
        const std::string name = it->path().filename().string();
        if (auto owner = is_own_pin_asset_name(name)) {
            files.push_back({it->path(), LegacyKind::asset, *owner});
        } else if (name.ends_with(".lease") && is_workspace_id(name.substr(0, name.size() - 6), "pin")) {
            files.push_back({it->path(), LegacyKind::lease, name.substr(0, name.size() - 6)});
        } else if (name == "workspace.lock") {
            files.push_back({it->path(), LegacyKind::lock, {}});
        } else if (auto temp = legacy_temp_file(name); temp && legacy_temp_abandoned(it->path(), now)) {
            files.push_back({it->path(), LegacyKind::temp, std::move(temp->owner)});
        }
    }
    return files;
}

// The new name next to the old file: a hard link, else a copy; neither ever replaces a file.
core::Result<void> carry_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A source that is already gone counts as carried over: one lost image must not block the
    // migration of the whole workspace, and its record gets the new name without a file behind it.
    // Other link errors, such as a file system without hard links, lead to the copy, which refuses
    // an existing target.
    if (::link(from.c_str(), to.c_str()) == 0 || errno == ENOENT) return {};
    BRIVANTA_TRY(const auto bytes, core::read_file_bounded(from, {.budget_bytes = kMaxAssetBytes,
                                                                  .what = {"读取旧贴图资源", "reading a former pin asset"}}));
    return core::write_file_atomically(bytes, to, {.replace = core::ReplaceExisting::Forbid});
}

core::Result<void> rename_record_assets(const std::filesystem::path& root, PinWorkspace& workspace) {
    for (std::size_t i = 0; i < workspace.pins.size(); ++i) {
        const std::string id = workspace.pins[i].id;
        // A name that doesn't parse as a current-layout name is taken as a legacy one.
        const bool legacy = [&] {
            const auto& record = workspace.pins[i];
            return (record.image_file && !parse_pin_asset_name(*record.image_file)) ||
                   (record.original_file && !parse_pin_asset_name(*record.original_file));
        }();
        if (!legacy) continue;
        // One stem serves the whole record: if both files are legacy, their new names share it and
        // differ only in the original flag. The reference to the record is taken after this call,
        // so none is held while the workspace is handed on.
        BRIVANTA_TRY(const std::string stem, new_pin_asset_name(root, workspace, id));
        PinRecord& record = workspace.pins[i];
        for (const bool original : {false, true}) {
            auto& name = original ? record.original_file : record.image_file;
            // A record may be only half legacy; a name that already parses is kept.
            if (!name || parse_pin_asset_name(*name)) continue;
            const std::string renamed = format_pin_asset_name({.stem = stem, .original = original, .version = 1});
            BRIVANTA_TRY_VOID(core::ensure_private_directory(root / kPinAssetFolder));
            BRIVANTA_TRY(const auto from, workspace_asset_path(root, *name));
            BRIVANTA_TRY(const auto to, workspace_asset_path(root, renamed));
            BRIVANTA_TRY_VOID(carry_over(from, to));
            // Set only after carry_over succeeded. This changes the copy in memory; the stored
            // record keeps the old name until the save.
            name = renamed;
        }
    }
    return {};
}

}  // namespace

core::Result<void> migrate_pin_workspace_layout(const std::filesystem::path& root) {
    const auto files = legacy_files(root);
    if (files.empty()) return {};
    BRIVANTA_TRY(auto workspace, open_and_load_pin_workspace(root));
    BRIVANTA_TRY_VOID(rename_record_assets(root, workspace));
    // Must come before the text is produced, because that text is what gets saved and has to carry
    // the new revision.
    BRIVANTA_TRY_VOID(advance_revision(workspace));
    BRIVANTA_TRY(const std::string text, check_pin_document_size(workspace));
    BRIVANTA_TRY_VOID(save_pin_workspace_transaction(root, text));
    // From here on the saved records use the new names, and a hard-linked image survives the
    // removal of its old name. Files left behind bring a later call back here, where records
    // already renamed are skipped.
    for (const auto& file : files) {
        if (file.kind == LegacyKind::lock || (file.kind == LegacyKind::temp && file.owner.empty())) {
            ::unlink(file.path.c_str());
            continue;
        }
        // A legacy lease, asset or asset temporary of a pin whose window still runs stays until it
        // closes; what goes is unlinked while its lease is held here.
        if (file.kind == LegacyKind::lease) {
            // The lease object lives to the end of this block, so the unlink happens under the
            // lock. In any state other than locked the file stays.
            const auto lease = lock_existing_file(file.path);
            if (lease.state == ExistingFileLock::State::locked) ::unlink(file.path.c_str());
        } else if (const auto guard = PinRemovalGuard::acquire(root, file.owner)) {
            ::unlink(file.path.c_str());
        }
    }
    return {};
}

}  // namespace brivanta::pin
