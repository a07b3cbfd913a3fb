#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin_window/live/live_pin_geometry.hpp"
#include "pin_window/live/live_pin_source.hpp"

// A live pin while it lives: its events (drag, wheel zoom and opacity, the header's "×", the
// action menu), the periodic refresh that follows the source, and what it saves into its record.
// The window and the record are reached through the two interfaces below, so the rules run the
// same over the real window and over a test's stand-in.
namespace brivanta::pin_window {

// The live window and its action menu as the display shows them.
class LivePinWindowHost {
public:
    virtual ~LivePinWindowHost() = default;
    // The window rectangle (picture plus header).
    virtual core::Result<void> place(const DesktopRect& window_rect) = 0;
    virtual void repaint() = 0;
    // The pointer in screen pixels; none when it cannot be read (then (0, 0) counts).
    virtual std::optional<core::Point<std::int32_t>> pointer() = 0;
    virtual DesktopRect work_area_at(core::Point<std::int32_t> point) = 0;
    virtual void grab_pointer(bool on) = 0;
    virtual core::Result<void> open_menu(const DesktopRect& rect) = 0;
    virtual void close_menu() = 0;
    virtual bool menu_open() const = 0;
    virtual bool click_through() const = 0;
    virtual core::Result<void> set_click_through(bool on) = 0;
    virtual void set_opacity(std::uint8_t opacity) = 0;
    // Raises the source (restoring it first when asked) and gives it the focus.
    virtual void bring_source_forward(bool restore) = 0;
};

// The pin record behind the live pin (held by its lease for the pin's whole life).
class LivePinRecord {
public:
    virtual ~LivePinRecord() = default;
    virtual core::Result<void> save_window(float zoom, std::uint8_t opacity, const DesktopRect& display_rect) = 0;
    virtual core::Result<void> save_interactive(bool locked, bool click_through) = 0;
};

struct LivePinEvent {
    enum class Kind : std::uint8_t {
        paint,
        close,           // the window's close request
        escape,
        left_down,       // x, y in window pixels
        pointer_move,
        left_up,
        capture_lost,
        right_up,
        middle_down,
        wheel,           // notches (positive: away from the user), control
        menu_left_down,  // y in menu pixels
        menu_dismiss,    // the menu lost the focus, was closed or got Escape
    };
    Kind kind = Kind::paint;
    std::int32_t x = 0;
    std::int32_t y = 0;
    float notches = 0;
    bool control = false;
};

enum class LivePinOutcome : std::uint8_t { make_static = 0, close = 1, keep = 2 };

class LivePinController {
public:
    LivePinController(LivePinSource source, DesktopRect content_rect, DesktopRect display_rect, float zoom,
                      LiveWindowSystem& system, LivePinWindowHost& window, LivePinRecord& record);

    core::Result<LivePinOutcome> handle(const LivePinEvent& event);

    // Follows the source: its status, and a fresh picture when its content changed. Never fails.
    void refresh();
    // Readable when the source may have changed, so a refresh can come before the next period;
    // -1 while no reader is open or the reader gives no change notices.
    int change_descriptor() const { return reader_ ? reader_->change_descriptor() : -1; }

    // A zoom about the pointer, within the live limits.
    core::Result<void> zoom_to(float zoom);

    LiveSourceStatus status() const { return status_; }
    const DesktopRect& display_rect() const { return display_rect_; }
    float zoom() const { return zoom_; }
    std::uint8_t opacity() const { return opacity_; }
    bool dragging() const { return drag_.has_value(); }
    void set_locked(bool locked) { locked_ = locked; }
    bool locked() const { return locked_; }
    // The picture of the mirrored part at its own size; empty until the first read.
    const image::BgraImage& picture() const { return picture_; }
    std::string header_text() const { return live_pin_status_label(status_); }
    // A failed hand-over to a static pin leaves the live pin showing "unavailable".
    void mark_unavailable();

private:
    core::Result<LivePinOutcome> handle_menu(std::int32_t y);
    core::Point<std::int32_t> pointer_or_origin();
    core::Result<void> move_window();
    core::Result<void> save_window();

    struct Drag {
        core::Point<std::int32_t> pointer;
        DesktopRect display_rect;
    };

    LivePinSource source_;
    DesktopRect content_rect_;
    DesktopRect display_rect_;
    float zoom_ = 1;
    std::uint8_t opacity_ = 255;
    bool locked_ = false;
    LiveSourceStatus status_ = LiveSourceStatus::visible;
    std::optional<Drag> drag_;
    LiveWindowSystem& system_;
    LivePinWindowHost& window_;
    LivePinRecord& record_;
    std::unique_ptr<LiveWindowReader> reader_;
    // The source changed since the picture was read (or nothing was read yet).
    bool changed_ = true;
    image::BgraImage picture_;
};

}  // namespace brivanta::pin_window
