/*
 * Creates, claims, updates and deletes the stored records behind pin windows, keeping record,
 * lease file and asset files in step. Registration and claiming take the workspace lock, load the
 * workspace, take the pin's lease and hand it to the window with a control number drawn from the
 * revision. The window later saves its placement and flags, and releasing the lease drops a record
 * that got no image. Deletion commits the shorter workspace before it unlinks files, so a failed
 * commit leaves the assets in place.
 */
#include "pin/workspace/pin_records.hpp"

#include <cerrno>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

#include "image/image_file_loading.hpp"
#include "pin/content/capture_source_archive.hpp"
#include "pin/content/content_checks.hpp"
#include "pin/content/processing_history_checks.hpp"
#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/asset_relocation.hpp"
#include "pin/workspace/database_recovery.hpp"
#include "pin/workspace/file_sweep.hpp"
#include "pin/workspace/group_edits.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/validation.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_queries.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin {
namespace {

// Claiming and saving a placement answer this for an unknown id; deletion instead treats a missing
// record as already done.
core::Error record_missing() { return core::Error::not_found({"贴图记录不存在", "The pin record doesn't exist"}); }

core::Result<void> check_window_values(const WireState& state, const WirePlacement& placement, WindowSizing sizing) {
    BRIVANTA_TRY_VOID(check_pin_window_state(state, placement));
    return check_exact_capture_size(sizing, placement);
}

// Deletes one asset the removed record alone used: a missing file is fine, anything but a
// regular file is refused and stops the deletion.
core::Result<void> delete_asset_file(const std::filesystem::path& root, std::string_view name) {
    BRIVANTA_TRY(const auto path, workspace_asset_path(root, name));
    struct stat status {};
    // `lstat` looks at the entry itself, so a symbolic link is refused below as not a regular file
    // instead of being judged by its target.
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return {};
        return std::unexpected(core::Error::from_errno(errno, {"检查待删除贴图资源", "checking the pin asset to delete"}));
    }
    if (!S_ISREG(status.st_mode)) return std::unexpected(workspace_fault("待删除贴图资源不是本地普通文件"));
    // The file may vanish between the check and the unlink; that is the wanted outcome, so ENOENT
    // is no error here either.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(core::Error::from_errno(errno, {"删除贴图资源", "deleting the pin asset"}));
    return {};
}

// Assets can be shared between records, and a file may be the snapshot of one and the original of
// another, so both names are compared. A record without a file doesn't match, as an empty optional
// never equals a name.
bool named_by_any(const PinWorkspace& workspace, std::string_view name) {
    for (const auto& record : workspace.pins) {
        if (record.image_file == name || record.original_file == name) return true;
    }
    return false;
}

// Removes every record with the id, commits, then deletes the files no remaining record names.
core::Result<void> remove_record_and_files(const std::filesystem::path& root, PinWorkspace& workspace,
                                           std::string_view id, const std::optional<std::string>& excluded) {
    // The names are copied before the erase, because the records that hold them are gone
    // afterwards.
    std::vector<std::string> names;
    for (const auto& record : workspace.pins) {
        if (record.id != id) continue;
        if (record.image_file) names.push_back(*record.image_file);
        if (record.original_file) names.push_back(*record.original_file);
    }
    // With no matching record nothing is committed and the deletion counts as done.
    if (std::erase_if(workspace.pins, [&](const PinRecord& record) { return record.id == id; }) == 0) return {};
    CommitOptions options;
    options.sweep_excluded_pin = excluded;
    // The commit comes before the unlinks, so no stored record is left naming a file deleted here.
    // If an unlink fails afterwards, the record is already gone and the caller gets the error.
    BRIVANTA_TRY_VOID(commit_pin_workspace(root, workspace, options));
    for (const auto& name : names) {
        // The check runs on the workspace without the removed record. If records A and B share a
        // snapshot, deleting A keeps the file and deleting B later removes it.
        if (!named_by_any(workspace, name)) BRIVANTA_TRY_VOID(delete_asset_file(root, name));
    }
    return {};
}

// The decoder reads a base image of at most 256 MiB.
core::Result<void> check_asset_read_size(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::unexpected(core::Error::from_errno(errno, {"读取贴图资源", "reading the pin asset"}));
    // A file of exactly the limit still passes. The test uses the size on disk, before the decoder
    // reads anything.
    if (static_cast<std::uint64_t>(status.st_size) > kMaxSnapshotFileBytes)
        return std::unexpected(core::Error::budget(
            {"这张贴图太大，超出贴图记录的容量上限", "This pin is too large for the pin record storage limit"}));
    return {};
}

// How a screenshot pin's document, processing history and capture source agree with its decoded
// base image and its snapshot; the capture source, when the document carries one, read back.
core::Result<std::shared_ptr<const PinCaptureSource>> check_claimed_document(const std::filesystem::path& root,
                                                                             const PinRecord& record,
                                                                             const std::filesystem::path& base_path,
                                                                             const image::BgraImage& base_image) {
    // The caller must have made sure that the record has a document and an image file; both are
    // dereferenced here without a test.
    const WireRasterDocument& document = *record.raster_document;
    const PixelSize base{base_image.width, base_image.height};
    const WireAdjustments& adjustments = adjustments_of(record.state);
    if (raster_pin_content_size(document) != adjusted_size(base, adjustments.turns))
        return std::unexpected(workspace_fault("截图贴图原图与处理参数、文档尺寸不匹配"));
    const PixelSize canvas{document.width, document.height};
    // Without a history the snapshot's size isn't read here. With one, the PNG's real size must
    // equal the document's before the history itself is checked against the adjustments and both
    // sizes.
    if (record.processing_history) {
        BRIVANTA_TRY(const auto snapshot_path, workspace_asset_path(root, *record.image_file));
        BRIVANTA_TRY(const PixelSize processed, read_png_size(snapshot_path));
        if (processed != canvas) return std::unexpected(workspace_fault("处理历史的实际处理后 PNG 与文档尺寸不匹配"));
        BRIVANTA_TRY_VOID(validate_host_processing_history(*record.processing_history, {adjustments, base, canvas}));
    }
    // A null pointer is a success here: the document simply carries no capture source.
    if (!document.capture_source) return nullptr;
    // The full source goes only with untouched adjustments and no history, so a single changed
    // adjustment is enough to refuse the claim.
    if (adjustments != WireAdjustments{} || record.processing_history)
        return std::unexpected(workspace_fault("截图完整来源与旧处理历史不兼容"));
    return read_capture_source_archive(base_path, *document.capture_source, base_image);
}

// A lease made for a record that was never stored: its file goes too, unlinked while still held
// so nobody else has it open.
void discard_new_lease(const std::filesystem::path& root, std::string_view id, core::FileLock lease) {
    // The path is unlinked only if the lease still holds the file found there, so a file put in
    // its place by someone else stays. `lease` is a parameter and so keeps the lock until after
    // the unlink.
    if (const auto path = pin_lease_path(root, id); path && lease.holds(*path)) ::unlink(path->c_str());
}

// Whether the lease still excludes every other window from its record, and is the one of the
// record the window shows.
bool is_own_lease(const PinLease& lease) {
    // A window that has moved on to show another record fails here, even though it still holds its
    // old lease.
    if (lease.record_id != lease.window_record_id) return false;
    const auto path = pin_lease_path(lease.root, lease.record_id);
    return path && lease.lease.holds(*path);
}

// Names the pin being written as the one the commit's trimming must keep, so that saving a record
// doesn't trim that same record away.
CommitOptions keeping(std::string_view id) {
    CommitOptions options;
    options.trim.kept_pin = std::string(id);
    return options;
}

}  // namespace

core::Result<std::uint64_t> allocate_pin_control_number(const std::filesystem::path& root, PinWorkspace& workspace) {
    // One more step would wrap the number to 0 and start handing out old numbers again.
    if (workspace.revision == std::numeric_limits<std::uint64_t>::max())
        return std::unexpected(workspace_fault("工作区控制编号已用尽"));
    // The increment is made on a copy and moved back only once saved. From revision 41 the caller
    // gets 42 and a workspace at 42; if the save fails, its workspace still says 41.
    PinWorkspace next = workspace;
    ++next.revision;
    BRIVANTA_TRY(const std::string text, check_pin_document_size(next));
    BRIVANTA_TRY_VOID(save_pin_workspace_transaction(root, text));
    workspace = std::move(next);
    return workspace.revision;
}

core::Result<RegisteredPin> register_pin_record(const std::filesystem::path& root, const WireState& state,
                                                const WirePlacement& placement, WindowSizing sizing,
                                                const image::BgraImage* first_snapshot) {
    BRIVANTA_TRY_VOID(check_window_values(state, placement, sizing));
    // Staged before the workspace lock is taken, so other processes don't wait while the image is
    // written.
    std::optional<StagedAsset> staged;
    if (first_snapshot) {
        BRIVANTA_TRY(auto written, stage_pin_snapshot(root, *first_snapshot));
        staged.emplace(std::move(written));
    }
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
    std::string id = new_workspace_id("pin");
    // The lease is taken before the record is stored, so the record is already held when other
    // processes first see it.
    BRIVANTA_TRY(auto lease, create_pin_lease(root, id));
    if (workspace.revision == std::numeric_limits<std::uint64_t>::max()) {
        discard_new_lease(root, id, std::move(lease));
        return std::unexpected(workspace_fault("工作区控制编号已用尽"));
    }
    // This is the revision the commit below is expected to store, so no separate number is
    // allocated: a workspace loaded at 41 gives generation 42. Any extra revision step before that
    // commit would break the match.
    const std::uint64_t generation = workspace.revision + 1;
    PinRecord fresh;
    fresh.id = id;
    fresh.group_id = workspace.current_group;
    fresh.title = "贴图";
    fresh.status = std::string(kPinStatusActive);
    fresh.placement = placement;
    fresh.window_sizing = sizing;
    fresh.state = state;
    fresh.updated_ms = now_unix_ms();
    // The record must be in the workspace before the snapshot is attached, since the attachment
    // addresses it by id.
    workspace.pins.push_back(std::move(fresh));
    CommitOptions options = keeping(id);
    if (staged) {
        if (auto attached = attach_staged_snapshot(root, workspace, id, *staged, options); !attached) {
            // Nothing was stored yet, so the new lease file would belong to no record; it is
            // removed before the error is returned.
            discard_new_lease(root, id, std::move(lease));
            return std::unexpected(std::move(attached.error()));
        }
    }
    if (auto committed = commit_pin_workspace(root, workspace, options); !committed) {
        discard_new_lease(root, id, std::move(lease));
        return std::unexpected(std::move(committed.error()));
    }
    // Looked up again by id, because `fresh` was moved into the list and the commit works on that
    // list.
    const PinRecord* record = find_pin_record(workspace, id);
    if (!record) return std::unexpected(workspace_fault("新贴图工作区记录缺失"));
    return RegisteredPin{.lease = {.lease = std::move(lease),
                                   .record_id = id,
                                   .window_record_id = id,
                                   .root = root,
                                   .generation = generation,
                                   .remove_unfinished = !staged},
                         .record = *record};
}

core::Result<ClaimedPin> claim_pin_record(const std::filesystem::path& root, std::string_view id) {
    BRIVANTA_TRY_VOID(check_pin_id(id));
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
    const PinRecord* found = find_pin_record(workspace, id);
    if (!found) return std::unexpected(record_missing());
    // A copy, because `found` points into `workspace`, whose contents are replaced when the
    // control number is allocated below.
    PinRecord record = *found;
    if (!record.image_file) return std::unexpected(workspace_fault("贴图尚未完成首次快照"));
    if (record.raster_document && !record.original_file) return std::unexpected(workspace_fault("截图贴图缺少处理原图"));
    // Refused before the lease, so a record that can never open does not raise the revision.
    if (!record.raster_document && record.processing_history)
        return std::unexpected(workspace_fault("处理历史缺少图片文档"));
    // A screenshot pin is decoded from its original, since the snapshot already shows the
    // processed result; other pins have the snapshot alone. The checks above make both
    // dereferences valid.
    const std::string& base_name = record.raster_document ? *record.original_file : *record.image_file;
    BRIVANTA_TRY(auto base_path, workspace_asset_path(root, base_name));
    // From here on a failure drops the lease with the half-built result.
    BRIVANTA_TRY(auto lease, create_pin_lease(root, id));
    // The new revision is stored at once, so a failure further down leaves it raised. That number
    // is then skipped, not given out again.
    BRIVANTA_TRY(const std::uint64_t generation, allocate_pin_control_number(root, workspace));
    BRIVANTA_TRY_VOID(check_pin_asset_file(root, *record.image_file));
    if (record.original_file) BRIVANTA_TRY_VOID(check_pin_asset_file(root, *record.original_file));
    // Checked before decoding, so an oversized file is turned down without being loaded.
    BRIVANTA_TRY_VOID(check_asset_read_size(base_path));
    BRIVANTA_TRY(auto base_image, image::load_image_file(base_path));
    std::shared_ptr<const PinCaptureSource> capture_source;
    if (record.raster_document) {
        BRIVANTA_TRY(auto source, check_claimed_document(root, record, base_path, base_image));
        capture_source = std::move(source);
    }
    // `remove_unfinished` is false because a claimed record has its snapshot already; releasing
    // this lease leaves the record stored.
    return ClaimedPin{.lease = {.lease = std::move(lease),
                                .record_id = std::string(id),
                                .window_record_id = std::string(id),
                                .root = root,
                                .generation = generation,
                                .remove_unfinished = false},
                      .record = std::move(record),
                      .base_image = std::move(base_image),
                      .base_path = std::move(base_path),
                      .capture_source = std::move(capture_source)};
}

// Takes the lease by value, so the caller gives it up whatever happens. The needed fields are
// copied first, then the file lock is dropped before the workspace lock is asked for.
void release_pin_lease(PinLease lease) {
    const bool remove_unfinished = lease.remove_unfinished;
    const std::string id = lease.record_id;
    const std::filesystem::path root = lease.root;
    { const core::FileLock released = std::move(lease.lease); }
    if (!remove_unfinished) return;
    const auto lock = lock_pin_workspace(root);
    // Errors end the clean-up silently: the window is going away, and the unfinished record just
    // stays in the workspace.
    if (!lock) return;
    auto workspace = load_pin_workspace_locked(root, *lock);
    if (!workspace) return;
    const PinRecord* record = find_pin_record(*workspace, id);
    // The stored record decides, not the flag alone: a snapshot published since registration means
    // that the record is finished and must stay. Until then `claim_pin_record` refuses it, so no
    // other window can have taken it after the lease was dropped.
    if (!record || record->image_file) return;
    std::erase_if(workspace->pins, [&](const PinRecord& pin) { return pin.id == id; });
    (void)commit_pin_workspace(root, *workspace);
}

core::Result<void> delete_pin_record(const std::filesystem::path& root, std::string_view id, DeleteBy by) {
    BRIVANTA_TRY_VOID(check_pin_id(id));
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
    std::optional<std::string> excluded;
    // A window deleting its own record still holds the lease, so its id is passed on to both the
    // commit's sweep and the final one.
    if (by == DeleteBy::own_window) excluded = std::string(id);
    {
        // Held until the files are gone, so no window claims the record meanwhile.
        std::optional<PinRemovalGuard> guard;
        // The guard is skipped for the own window: flock conflicts between separate opens even
        // within one process, so the guard would be refused by the window's own lease.
        if (by == DeleteBy::other) {
            guard = PinRemovalGuard::acquire(root, id);
            if (!guard)
                return std::unexpected(core::Error::busy(
                    {"贴图仍在使用，请先关闭对应窗口", "The pin is still in use; close its window first"}));
        }
        // An absent record passes through here without a commit, and the sweep below still runs.
        BRIVANTA_TRY_VOID(remove_record_and_files(root, workspace, id, excluded));
    }
    // With the guard gone the sweep may take the record's lease file too; like every sweep it
    // removes nothing while assets of former product folders may still be missing here.
    SweepOptions sweep;
    if (excluded) sweep.excluded_pin = *excluded;
    // The result of the relocation decides whether the sweep may delete, so it must be known
    // before the sweep starts.
    sweep.deletion_allowed = relocate_pin_assets_or_report(root);
    sweep_pin_workspace_files(root, workspace, sweep);
    return {};
}

core::Result<void> save_pin_placement(const std::filesystem::path& root, std::string_view id, const WireState& state,
                                      const WirePlacement& placement, SizingChoice sizing) {
    // The exact-capture rule is tested only when this call chooses that sizing, and like the other
    // value checks it runs before the lock is taken.
    if (sizing == SizingChoice::exact_capture)
        BRIVANTA_TRY_VOID(check_exact_capture_size(WindowSizing::exact_capture, placement));
    BRIVANTA_TRY_VOID(check_pin_id(id));
    BRIVANTA_TRY_VOID(check_pin_window_state(state, placement));
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    // False means that the targeted write wasn't applied, which is no error. The same lock stays
    // held for the whole commit below, so no other lock holder can write in between.
    BRIVANTA_TRY(const bool applied, write_pin_window_state(root, id, state, placement, sizing));
    if (applied) return {};
    // The adjustments changed: only a whole commit may store them.
    BRIVANTA_TRY(auto workspace, load_pin_workspace_locked(root, lock));
    PinRecord* record = find_pin_record(workspace, id);
    if (!record) return std::unexpected(record_missing());
    record->state = state;
    record->placement = placement;
    // The cast relies on each choice other than `keep` having the same number as its
    // `WindowSizing` value; change both enums together.
    if (sizing != SizingChoice::keep) record->window_sizing = static_cast<WindowSizing>(sizing);
    record->updated_ms = now_unix_ms();
    BRIVANTA_TRY_VOID(commit_pin_workspace(root, workspace, keeping(id)));
    return {};
}

core::Result<void> reopen_leased_pin_record(const PinLease& lease) {
    BRIVANTA_TRY_VOID(apply_pin_group_edit(lease.root, ReopenPin{lease.record_id}));
    return {};
}

core::Result<void> save_pin_interactive_state(const PinLease& lease, bool locked, bool click_through) {
    // Tested before waiting for the workspace lock, so a window without its lease is turned away
    // at once and writes nothing.
    if (!is_own_lease(lease)) return std::unexpected(workspace_fault("贴图交互状态保存缺少自身租约"));
    BRIVANTA_TRY_VOID(check_pin_id(lease.record_id));
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(lease.root));
    return write_pin_interactive_state(lease.root, lease.record_id, locked, click_through);
}

}  // namespace brivanta::pin
