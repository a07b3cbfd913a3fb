/*
 * Edits the stored pin workspace or messages the live pin windows to carry out group and
 * visibility commands. A command loads the workspace under its lock and selects the records whose
 * windows belong to the given processes, or the neighbouring group. When something changed, it
 * commits first and then asks the pin windows to refresh. Closing and restoring interaction go to
 * the windows themselves, and restoring does so only after the lock has been released.
 */
#include "resident/pin_commands.hpp"

#include <algorithm>
#include <vector>

#include "pin/workspace/asset_names.hpp"
#include "pin/workspace/ids.hpp"
#include "pin/workspace/workspace_commit.hpp"
#include "pin/workspace/workspace_lock.hpp"
#include "pin/workspace/workspace_store.hpp"
#include "platform/window_system.hpp"

namespace brivanta::resident {

namespace {

// Keeps the lock beside the data it guards, so load, change and commit happen under one hold.
// Members are destroyed in reverse order, so the workspace goes before the lock is released.
struct LoadedWorkspace {
    core::FileLock lock;
    pin::PinWorkspace workspace;
};

// The lock comes before the read; otherwise another holder could commit in between and a later
// save from this copy would overwrite its change. A failed load releases the lock on return.
core::Result<LoadedWorkspace> lock_and_load(const std::filesystem::path& root) {
    BRIVANTA_TRY(auto lock, pin::lock_pin_workspace(root));
    BRIVANTA_TRY(auto workspace, pin::open_and_load_pin_workspace(root));
    return LoadedWorkspace{std::move(lock), std::move(workspace)};
}

// The open records (of the current group unless `every_group`) whose live window belongs to one
// of `own`, with their windows.
std::vector<std::pair<pin::PinRecord*, pin::LivePinWindow>> own_live_pins(const pin::PinControlPlaces& places,
                                                                          pin::PinWorkspace& workspace,
                                                                          std::span<const std::int32_t> own, bool every_group) {
    // The pointers lead into `workspace.pins`, so the result is usable only while that workspace
    // lives and no pins are added or removed.
    std::vector<std::pair<pin::PinRecord*, pin::LivePinWindow>> found;
    for (auto& record : workspace.pins) {
        if (record.closed() || (!every_group && record.group_id != workspace.current_group)) continue;
        const auto live = pin::read_live_pin(places, record.id);
        if (live && std::ranges::find(own, live->pid) != own.end()) found.emplace_back(&record, *live);
    }
    return found;
}

// Sets the hidden flag of the records and saves once when one of them changed; the live windows
// then follow the stored workspace.
core::Result<void> store_hidden(const pin::PinControlPlaces& places, LoadedWorkspace& loaded,
                                std::span<const std::pair<pin::PinRecord*, pin::LivePinWindow>> pins, bool hidden) {
    bool changed = false;
    for (const auto& [record, window] : pins) {
        // Records already in the wanted state keep their `updated_ms`, and a call that changes
        // nothing neither saves nor notifies.
        if (record->hidden == hidden) continue;
        record->hidden = hidden;
        record->updated_ms = pin::now_unix_ms();
        changed = true;
    }
    if (!changed) return {};
    // The commit has to come first, as the windows are told to follow what is stored. If it fails,
    // they are not notified.
    BRIVANTA_TRY_VOID(pin::commit_pin_workspace(pin::pin_workspace_root(places.data_dir), loaded.workspace));
    pin::notify_pin_windows_workspace_refresh(places);
    return {};
}

}  // namespace

core::Result<std::optional<std::string>> neighbour_group(const pin::PinWorkspace& workspace, bool forward) {
    const auto& groups = workspace.groups;
    if (groups.size() < 2) return std::optional<std::string>();
    const auto current = std::ranges::find(groups, workspace.current_group, &pin::WireGroup::id);
    if (current == groups.end()) return core::Error::not_found({"分组不存在", "The group doesn't exist"});
    const auto count = static_cast<std::ptrdiff_t>(groups.size());
    const auto at = current - groups.begin();
    // Going back adds `count - 1` rather than subtracting 1, which keeps the left side of `%` from
    // going negative. With three groups, back from index 0 gives (0 + 2) % 3 = 2, and forward from
    // index 2 gives 3 % 3 = 0.
    return std::optional<std::string>(groups[static_cast<std::size_t>((at + (forward ? 1 : count - 1)) % count)].id);
}

core::Result<std::size_t> toggle_group_visibility(const pin::PinControlPlaces& places, std::span<const std::int32_t> own) {
    BRIVANTA_TRY(auto loaded, lock_and_load(pin::pin_workspace_root(places.data_dir)));
    const auto pins = own_live_pins(places, loaded.workspace, own, false);
    if (pins.empty()) return std::size_t{0};
    // A mixed group is hidden first: with one of three pins hidden, this call hides the other two
    // and returns 3, and the next call shows all three.
    const bool all_hidden = std::ranges::all_of(pins, [](const auto& pin) { return pin.first->hidden; });
    BRIVANTA_TRY_VOID(store_hidden(places, loaded, pins, !all_hidden));
    return pins.size();
}

core::Result<pin::PinWorkspace> switch_pin_group(const pin::PinControlPlaces& places, bool forward) {
    const auto root = pin::pin_workspace_root(places.data_dir);
    BRIVANTA_TRY(auto loaded, lock_and_load(root));
    BRIVANTA_TRY(const auto next, neighbour_group(loaded.workspace, forward));
    if (!next) return std::move(loaded.workspace);
    loaded.workspace.current_group = *next;
    BRIVANTA_TRY_VOID(pin::commit_pin_workspace(root, loaded.workspace));
    pin::notify_pin_windows_workspace_refresh(places);
    // A member of a local is not moved implicitly on return, hence the `std::move`; the lock stays
    // behind and is released here.
    return std::move(loaded.workspace);
}

core::Result<std::size_t> broadcast_pin_command(const pin::PinControlPlaces& places, std::span<const std::int32_t> own,
                                                PinBroadcast mode) {
    // Holds copies of the ids, because the records they come from are gone once the block below
    // ends.
    std::vector<std::string> restore_ids;
    std::size_t count = 0;
    {
        BRIVANTA_TRY(auto loaded, lock_and_load(pin::pin_workspace_root(places.data_dir)));
        const auto pins = own_live_pins(places, loaded.workspace, own, mode == PinBroadcast::close_all);
        count = pins.size();
        if (mode == PinBroadcast::close_all) {
            // Each pin closes itself as its user would, its record kept to restore.
            for (const auto& [record, window] : pins) {
                // A message that cannot be posted ends the command with an error, while the pins
                // before it have already been asked to close.
                BRIVANTA_TRY_VOID(platform::window_system().post_window_message(window.window, platform::kWmClose, 0, 0));
            }
            return count;
        }
        // `show` and `restore_interaction` both pass false here, so restoring interaction also
        // brings hidden pins back.
        BRIVANTA_TRY_VOID(store_hidden(places, loaded, pins, mode == PinBroadcast::hide));
        if (mode == PinBroadcast::restore_interaction) {
            for (const auto& [record, window] : pins) restore_ids.push_back(record->id);
        }
    }
    // The control requests take the workspace lock themselves.
    for (const auto& id : restore_ids) {
        // The first pin that fails ends the loop. Pins before it stay restored, and the visibility
        // change is already saved.
        BRIVANTA_TRY(const auto answer, pin::send_pin_control_request(places, id, pin::PinControlAction::click_through_off));
        if (answer != pin::PinControlResult::done) {
            return core::Error::unavailable({"贴图窗口未能恢复交互", "A pin window could not restore its interaction"});
        }
    }
    return count;
}

}  // namespace brivanta::resident
