/*
 * Keeps a live pin's stored record in step with its window and turns the pin into a static one at
 * the end. Registration yields a lease that the record object holds; saves go through that lease
 * until release() gives it up, at the latest in the destructor. Finishing captures a last frame
 * and publishes it into the record, and the hand-over then frees the lease so that a static pin
 * can open the same record.
 */
#include "pin_window/live/live_pin_record.hpp"

#include <utility>

#include "pin/workspace/snapshot_publication.hpp"
#include "pin/workspace/workspace_store.hpp"

namespace brivanta::pin_window {

// Shared by registration, window saves and the final snapshot, so the fixed values, such as
// topmost and no shadow, are the same in each write.
pin::WireState live_pin_wire_state(float zoom, std::uint8_t opacity, bool locked) {
    pin::WireState state;
    state.zoom = zoom;
    state.normal_zoom = 1.0f;
    state.opacity = opacity;
    state.locked = locked;
    state.topmost = true;
    state.show_drop_shadow = false;
    state.thumbnail = false;
    return state;
}

// Stores at least one pixel a side, so an empty display rectangle does not produce an empty
// placement.
pin::WirePlacement live_pin_wire_placement(const DesktopRect& display_rect) {
    return {display_rect.x, display_rect.y, std::max<std::uint32_t>(display_rect.width, 1),
            std::max<std::uint32_t>(display_rect.height, 1)};
}

WorkspaceLivePinRecord::WorkspaceLivePinRecord(pin::PinLease lease) : lease_(std::move(lease)) {}

WorkspaceLivePinRecord::~WorkspaceLivePinRecord() { release(); }

core::Result<std::unique_ptr<WorkspaceLivePinRecord>> WorkspaceLivePinRecord::register_live(
    const std::filesystem::path& root, float zoom, const DesktopRect& display_rect, const image::BgraImage& frozen) {
    // Starts at opacity 255 and unlocked, the same defaults the controller starts with. If
    // registration fails, no object is made and the error is returned.
    BRIVANTA_TRY(pin::RegisteredPin registered,
                 pin::register_pin_record(root, live_pin_wire_state(zoom, 255, false),
                                          live_pin_wire_placement(display_rect), pin::WindowSizing::general, &frozen));
    return std::unique_ptr<WorkspaceLivePinRecord>(new WorkspaceLivePinRecord(std::move(registered.lease)));
}

core::Result<void> WorkspaceLivePinRecord::save_window(float zoom, std::uint8_t opacity,
                                                       const DesktopRect& display_rect) {
    // Writes the lock state last saved, so a move or zoom does not undo it. Reads the lease, so it
    // must not be called after release().
    return pin::save_pin_placement(lease_.root, lease_.record_id, live_pin_wire_state(zoom, opacity, locked_),
                                   live_pin_wire_placement(display_rect), pin::SizingChoice::keep);
}

core::Result<void> WorkspaceLivePinRecord::save_interactive(bool locked, bool click_through) {
    BRIVANTA_TRY_VOID(pin::save_pin_interactive_state(lease_, locked, click_through));
    // Changed only once the save succeeded, so that later window saves repeat what the record
    // really holds.
    locked_ = locked;
    return core::ok();
}

void WorkspaceLivePinRecord::release() {
    if (!leased_) return;
    // Cleared before the lease is moved away, which makes further calls do nothing: the destructor
    // still runs after the hand-over has released.
    leased_ = false;
    pin::release_pin_lease(std::move(lease_));
}

core::Result<LiveFrameResult> finish_live_pin_snapshot(LiveWindowSystem& system, const LivePinSource& source,
                                                       const DesktopRect& content_rect,
                                                       const std::shared_ptr<const image::BgraImage>& frozen,
                                                       const std::filesystem::path& root, std::string_view record_id,
                                                       const LivePinFinish& finish, std::ostream& errors) {
    // The capture answers with a frame and not with an error, so publishing always follows; only a
    // failed publication makes this function fail.
    LiveFrameResult frame = capture_live_window_frame(system, source, content_rect, frozen, errors);
    const pin::SnapshotUpdate update{live_pin_wire_state(finish.zoom, finish.opacity, finish.locked),
                                     live_pin_wire_placement(finish.display_rect), finish.close_record};
    BRIVANTA_TRY(pin::PublishedSnapshot published,
                 pin::publish_pin_bitmap_snapshot(root, record_id, frame.image, update));
    (void)published;
    return frame;
}

core::Result<void> replace_live_pin_with_static_pin(WorkspaceLivePinRecord& record,
                                                    const std::function<void()>& hide_live_window,
                                                    const OpenStoredPin& open_stored_pin) {
    {
        // Checked first, so a lost record is reported while the live window is still shown and the
        // lease still held. The block also ends the loaded workspace's life before the lease is
        // released.
        BRIVANTA_TRY(pin::PinWorkspace workspace, pin::open_and_load_pin_workspace(record.root()));
        if (!pin::find_pin_record(workspace, record.record_id())) {
            return core::Error::untranslated(core::ErrorKind::not_found, "窗口贴图记录丢失");
        }
    }
    // Hidden, not destroyed: the static pin must exist before the live window may go.
    hide_live_window();
    // The static window leases the record itself, so the live pin's hold ends first.
    const std::string id = record.record_id();
    // The id was copied above because this call moves the lease out of the record.
    record.release();
    return open_stored_pin(id);
}

}  // namespace brivanta::pin_window
