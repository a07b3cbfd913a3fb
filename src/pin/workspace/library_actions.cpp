/*
 * Deletes what the library lists and clears pin records whose images are gone.
 * run_pending_deletions hands its entries one by one to delete_library_item, which chooses the way
 * by type: a capture file is unlinked after an identity check, a closed pin goes through its
 * record, and a recording moves to the trash. clean_unavailable_pins is a separate path that picks
 * the lost records under the workspace lock and deletes them in one call.
 */
#include "pin/workspace/library_actions.hpp"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/pin_lease.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin/workspace/record_updates.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "platform/file_manager.hpp"

namespace brivanta::pin {
namespace {

// Only a name that resolves inside the workspace and whose file is really not there is missing;
// anything uncertain counts as present.
bool asset_missing(const std::filesystem::path& root, const std::string& name) {
    const auto path = workspace_asset_path(root, name);
    if (!path) return false;
    struct stat status {};
    return ::lstat(path->c_str(), &status) != 0 && errno == ENOENT;
}

bool pin_is_unavailable(const std::filesystem::path& root, const PinSummary& pin) {
    const auto& record = pin.record;
    // Text still gives the pin something to show without its images, and a pin in use is left
    // alone whatever its files look like.
    if (pin.has_text || is_pin_in_use(root, record.id)) return false;
    // Without this a record that names no asset would pass the loop below untested and count as
    // lost.
    if (!record.image_file && !record.original_file) return false;
    for (const auto* name : {&record.image_file, &record.original_file}) {
        // One surviving file is enough to keep the record: image gone but original present answers
        // false.
        if (*name && !asset_missing(root, **name)) return false;
    }
    return true;
}

core::Result<void> delete_history_image(const HistoryImageItem& item) {
    BRIVANTA_TRY(const auto identity, core::read_path_identity(item.path));
    // The path may by now hold another file than the one listed; a differing identity refuses the
    // deletion.
    if (identity != item.identity)
        return std::unexpected(core::Error::bad_input({"截图历史文件已改变，未删除", "The capture file has changed; it was not deleted"}));
    // A file that vanished after the identity was read counts as deleted, since the wanted result
    // is reached.
    if (::unlink(item.path.c_str()) != 0 && errno != ENOENT)
        return std::unexpected(core::Error::from_errno(errno, {"删除截图历史文件", "deleting the capture file"}));
    return {};
}

}  // namespace

core::Result<std::int64_t> clean_unavailable_pins(const std::filesystem::path& data_directory) {
    const auto root = pin_workspace_root(data_directory);
    struct stat status {};
    // lstat doesn't follow links, so a root that is a symbolic link fails the folder test below. A
    // missing root means there are no pins, which is zero deletions and not an error.
    if (::lstat(root.c_str(), &status) != 0) {
        if (errno == ENOENT) return 0;
        return std::unexpected(core::Error::from_errno(errno, {"读取贴图工作区目录", "reading the pin workspace folder"}));
    }
    if (!S_ISDIR(status.st_mode))
        return std::unexpected(core::Error::bad_input({"贴图工作区不是本地目录", "The pin workspace is not a local folder"}));
    // Held until return, so the records are chosen and deleted under the same lock.
    BRIVANTA_TRY(const auto lock, lock_pin_workspace(root));
    BRIVANTA_TRY(const auto summary, open_and_load_pin_summaries(root));
    std::vector<std::string> unavailable;
    for (const auto& pin : summary.pins) {
        if (pin_is_unavailable(root, pin)) unavailable.push_back(pin.record.id);
    }
    return delete_pin_items(root, unavailable);
}

core::Result<void> delete_library_item(const LibraryItem& item, const LibraryPlaces& places) {
    if (const auto* image = std::get_if<HistoryImageItem>(&item)) return delete_history_image(*image);
    if (const auto* pin = std::get_if<PinItem>(&item)) {
        // Relies on the flag carried by the item; the record is not read here to confirm it.
        if (!pin->closed)
            return std::unexpected(core::Error::busy({"贴图仍在屏幕上，请先关闭", "The pin is still on screen; close it first"}));
        return delete_pin_record(pin_workspace_root(places.data_directory), pin->record_id, DeleteBy::other);
    }
    if (const auto* recording = std::get_if<recording::RecordingItem>(&item))
        return platform::move_to_trash(recording->path, places.trash_directory);
    // Any other kind of item is left untouched and reported as success.
    return {};
}

std::vector<FailedDeletion> run_pending_deletions(const std::vector<LibraryItem>& pending, const LibraryPlaces& places) {
    std::vector<FailedDeletion> failures;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        // A failure doesn't stop the rest. The number kept is the position in `pending`: if the
        // second of three items fails, the answer holds one entry with index 1, and the third is
        // still tried.
        if (auto deleted = delete_library_item(pending[i], places); !deleted)
            failures.push_back({i, std::move(deleted).error()});
    }
    return failures;
}

}  // namespace brivanta::pin
