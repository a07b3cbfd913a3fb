#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/workspace/pin_records.hpp"
#include "pin_window/live/live_pin_controller.hpp"
#include "pin_window/live/live_pin_snapshot.hpp"

// A live pin's record in the pin workspace: registered with the frozen image and leased for the
// pin's whole life, kept up to date while it lives, and given the final frame of the source when
// the pin ends (made static or closed).
namespace brivanta::pin_window {

// The state a live pin stores: shown at its zoom and opacity, always on top, without shadow.
pin::WireState live_pin_wire_state(float zoom, std::uint8_t opacity, bool locked);
pin::WirePlacement live_pin_wire_placement(const DesktopRect& display_rect);

class WorkspaceLivePinRecord final : public LivePinRecord {
public:
    // A new active record at the pin's place holding the frozen image, and its lease. The image
    // is stored in the registering commit, so a pin killed right after it appeared is restored
    // from it rather than left as an active record without a picture.
    static core::Result<std::unique_ptr<WorkspaceLivePinRecord>> register_live(const std::filesystem::path& root,
                                                                               float zoom,
                                                                               const DesktopRect& display_rect,
                                                                               const image::BgraImage& frozen);
    ~WorkspaceLivePinRecord() override;

    core::Result<void> save_window(float zoom, std::uint8_t opacity, const DesktopRect& display_rect) override;
    core::Result<void> save_interactive(bool locked, bool click_through) override;

    const std::string& record_id() const { return lease_.record_id; }
    const std::filesystem::path& root() const { return lease_.root; }
    bool leased() const { return leased_; }
    // Ends the lease now (the hand-over to a static pin, the end of a closed pin).
    void release();

private:
    explicit WorkspaceLivePinRecord(pin::PinLease lease);

    pin::PinLease lease_;
    bool leased_ = true;
    bool locked_ = false;
};

struct LivePinFinish {
    float zoom = 1;
    std::uint8_t opacity = 255;
    bool locked = false;
    DesktopRect display_rect;
    // Closed by the user and not kept for the next start: the record becomes closed.
    bool close_record = false;
};

// The finishing job (background): one frame of the source, or the frozen image, stored in the
// record with the pin's state and placement. The frame and whether it is live, or the store's error.
core::Result<LiveFrameResult> finish_live_pin_snapshot(LiveWindowSystem& system, const LivePinSource& source,
                                                       const DesktopRect& content_rect,
                                                       const std::shared_ptr<const image::BgraImage>& frozen,
                                                       const std::filesystem::path& root, std::string_view record_id,
                                                       const LivePinFinish& finish, std::ostream& errors);

// Opens a static pin window for a stored record (the pin process's stored-pin restore).
using OpenStoredPin = std::function<core::Result<void>(std::string_view record_id)>;

// Replaces a live pin by a static pin built from its record: the record must still be in the
// workspace ("窗口贴图记录丢失"), the live window is hidden first, the lease handed over and the
// record opened. An error of the opening is returned unchanged; the live window stays hidden and
// its owner decides what follows.
core::Result<void> replace_live_pin_with_static_pin(WorkspaceLivePinRecord& record,
                                                    const std::function<void()>& hide_live_window,
                                                    const OpenStoredPin& open_stored_pin);

}  // namespace brivanta::pin_window
