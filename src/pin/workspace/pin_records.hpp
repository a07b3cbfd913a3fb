#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/file_lock.hpp"
#include "image/bgra_image.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/workspace/pin_workspace.hpp"
#include "pin/workspace/record_updates.hpp"
#include "pin/workspace/workspace_commit.hpp"

namespace brivanta::pin {

// A live pin window's hold on its record (see `create_pin_lease`): kept for the window's life.
struct PinLease {
    core::FileLock lease;
    std::string record_id;
    // The record the window shows; the leased one when the lease is made.
    std::string window_record_id;
    std::filesystem::path root;
    // The control number given when the lease was made (the window's registration).
    std::uint64_t generation = 0;
    // Set by registration: on release the record goes if it never got its first snapshot.
    bool remove_unfinished = false;
};

struct RegisteredPin {
    PinLease lease;
    PinRecord record;
};

// Appends a new active record titled "贴图" to the current group and leases it. The stored
// revision afterwards equals the lease's generation. With `first_snapshot` the image is written
// and flushed before the lock is taken and stored in the same commit, so the record never says
// active without an image: a window killed right after it appeared is restored with it. Without
// one the record stays unfinished until its first publication.
core::Result<RegisteredPin> register_pin_record(const std::filesystem::path& root, const WireState& state,
                                                const WirePlacement& placement, WindowSizing sizing,
                                                const image::BgraImage* first_snapshot = nullptr);

struct ClaimedPin {
    PinLease lease;
    PinRecord record;
    // The decoded base image: the processing original of a screenshot pin, else the snapshot.
    image::BgraImage base_image;
    std::filesystem::path base_path;
    // A screenshot pin whose document carries its full capture source: the source read back from
    // its original file.
    std::shared_ptr<const PinCaptureSource> capture_source;
};

// Leases a stored, finished record for a window that shows it (a record another process holds
// fails at the lease), decodes its base image and checks the record's parts against each other:
// the document's content size against the base image after the quarter turns, the snapshot's real
// size and the processing history against the document, and a capture source only without
// adjustments or processing history. Any failure after the lease releases it again.
core::Result<ClaimedPin> claim_pin_record(const std::filesystem::path& root, std::string_view id);

// Ends the lease; a registered record that never got its first snapshot is removed. Never fails.
void release_pin_lease(PinLease lease);

// Adds 1 to the revision under the caller's lock and answers it: a number no other registration
// or control request of this workspace gets.
core::Result<std::uint64_t> allocate_pin_control_number(const std::filesystem::path& root, PinWorkspace& workspace);

enum class DeleteBy : std::uint8_t { other, own_window };

// Removes the record and the files only it used. Refused while another window holds the record
// ("贴图仍在使用，请先关闭对应窗口"); deleting an absent record succeeds.
core::Result<void> delete_pin_record(const std::filesystem::path& root, std::string_view id, DeleteBy by);

// The window's state and placement: the cheap targeted write when the image adjustments are
// unchanged, else a whole commit.
core::Result<void> save_pin_placement(const std::filesystem::path& root, std::string_view id, const WireState& state,
                                      const WirePlacement& placement, SizingChoice sizing);

// A window that shows a closed record makes it active again (the reopen edit on its own record).
core::Result<void> reopen_leased_pin_record(const PinLease& lease);

// The lease holder's locked and click-through flags. Only a window whose lease is still held on
// the record's lease file, for the record it shows, may write them ("贴图交互状态保存缺少自身租约").
core::Result<void> save_pin_interactive_state(const PinLease& lease, bool locked, bool click_through);

}  // namespace brivanta::pin
