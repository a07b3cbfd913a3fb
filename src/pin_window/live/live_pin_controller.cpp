/*
 * Turns a live pin's window events into moves, zooms, opacity steps and saves, and answers whether
 * the pin stays, closes or becomes static. The geometry functions compute each new rectangle; the
 * controller stores it, places the window and then writes the record. refresh() runs when called
 * and after each zoom: it queries the source, opens a reader when there is none and replaces the
 * picture only after a successful read, so the last good picture remains as the frozen one.
 */
#include "pin_window/live/live_pin_controller.hpp"

#include <cmath>
#include <utility>

namespace brivanta::pin_window {

// Only stores its arguments: nothing is placed, queried or read before the first event or refresh.
// The system, window and record are held by reference and must outlive the controller.
LivePinController::LivePinController(LivePinSource source, DesktopRect content_rect, DesktopRect display_rect,
                                     float zoom, LiveWindowSystem& system, LivePinWindowHost& window,
                                     LivePinRecord& record)
    : source_(source),
      content_rect_(content_rect),
      display_rect_(display_rect),
      zoom_(zoom),
      system_(system),
      window_(window),
      record_(record) {}

core::Point<std::int32_t> LivePinController::pointer_or_origin() {
    return window_.pointer().value_or(core::Point<std::int32_t>{0, 0});
}

// Works from display_rect_, so callers update that first; the header is added only for the window.
core::Result<void> LivePinController::move_window() {
    BRIVANTA_TRY_VOID(window_.place(live_pin_window_rect(display_rect_)));
    window_.repaint();
    return core::ok();
}

core::Result<void> LivePinController::save_window() { return record_.save_window(zoom_, opacity_, display_rect_); }

core::Result<void> LivePinController::zoom_to(float zoom) {
    const LivePinZoomed zoomed =
        zoom_live_pin_rect(display_rect_, content_rect_.width, content_rect_.height, zoom, pointer_or_origin());
    display_rect_ = zoomed.display_rect;
    zoom_ = zoomed.zoom;
    BRIVANTA_TRY_VOID(move_window());
    refresh();
    return save_window();
}

core::Result<LivePinOutcome> LivePinController::handle_menu(std::int32_t y) {
    // Closed before the row is known, so a press that hits no row still dismisses the menu.
    window_.close_menu();
    const std::optional<LivePinMenuRow> row = live_pin_menu_row_at(y);
    if (!row) return LivePinOutcome::keep;
    switch (*row) {
    case LivePinMenuRow::make_static: return LivePinOutcome::make_static;
    case LivePinMenuRow::bring_forward:
    case LivePinMenuRow::restore_source:
        // Asks the system again, because status_ is only as recent as the last refresh.
        if (system_.query(source_).status != LiveSourceStatus::closed) {
            window_.bring_source_forward(*row == LivePinMenuRow::restore_source);
        }
        return LivePinOutcome::keep;
    case LivePinMenuRow::click_through: {
        // The window holds the click-through state, so the toggle starts from there; a change the
        // window refuses is not recorded.
        const bool on = !window_.click_through();
        BRIVANTA_TRY_VOID(window_.set_click_through(on));
        BRIVANTA_TRY_VOID(record_.save_interactive(locked_, on));
        return LivePinOutcome::keep;
    }
    case LivePinMenuRow::close: break;
    }
    return LivePinOutcome::close;
}

core::Result<LivePinOutcome> LivePinController::handle(const LivePinEvent& event) {
    using Kind = LivePinEvent::Kind;
    switch (event.kind) {
    case Kind::paint: window_.repaint(); break;
    case Kind::close: return LivePinOutcome::close;
    case Kind::menu_dismiss: window_.close_menu(); break;
    case Kind::menu_left_down: return handle_menu(event.y);
    case Kind::escape:
        // With the menu open, Escape only closes the menu; it takes another one to close the pin.
        if (!window_.menu_open()) return LivePinOutcome::close;
        window_.close_menu();
        break;
    case Kind::left_down:
        if (window_.menu_open()) window_.close_menu();
        // The "×" answers even on a locked pin.
        if (live_pin_close_hit(event.x, event.y, display_rect_.width)) return LivePinOutcome::close;
        if (!locked_) {
            // Keeps the starting pointer and rectangle, since each move is computed from them and
            // not from the previous move.
            drag_ = Drag{pointer_or_origin(), display_rect_};
            window_.grab_pointer(true);
        }
        break;
    case Kind::pointer_move:
        if (drag_) {
            display_rect_ = live_pin_dragged_rect(drag_->display_rect, drag_->pointer, pointer_or_origin());
            BRIVANTA_TRY_VOID(move_window());
        }
        break;
    case Kind::left_up:
    case Kind::capture_lost:
        if (drag_) {
            // Cleared before the pointer is let go, so a capture_lost that follows finds no drag
            // and does not save twice.
            drag_.reset();
            window_.grab_pointer(false);
            BRIVANTA_TRY_VOID(save_window());
        }
        break;
    case Kind::right_up: {
        if (window_.menu_open()) window_.close_menu();
        // The menu is placed in screen pixels, so the pointer is read anew instead of using the
        // event's position.
        const core::Point<std::int32_t> at = pointer_or_origin();
        BRIVANTA_TRY_VOID(window_.open_menu(live_pin_menu_rect(at, window_.work_area_at(at))));
        break;
    }
    case Kind::middle_down: BRIVANTA_TRY_VOID(zoom_to(1.0f)); break;
    case Kind::wheel:
        if (event.control) {
            opacity_ = live_pin_wheel_opacity(opacity_, event.notches);
            window_.set_opacity(opacity_);
            BRIVANTA_TRY_VOID(save_window());
        } else {
            // Each notch multiplies the zoom by 1.1: two notches from 1.0 ask for 1.21. zoom_
            // holds the already limited value, so turning back at a limit takes effect at once.
            BRIVANTA_TRY_VOID(zoom_to(static_cast<float>(std::pow(1.1, static_cast<double>(event.notches))) * zoom_));
        }
        break;
    }
    return LivePinOutcome::keep;
}

void LivePinController::refresh() {
    const LiveSourceState state = system_.query(source_);
    LiveSourceStatus status = state.status;
    bool new_picture = false;
    if (status == LiveSourceStatus::closed) reader_.reset();
    if (status == LiveSourceStatus::visible && !reader_) {
        // A failed open leaves reader_ empty, and the next refresh that finds the source visible
        // tries again.
        if (auto opened = system_.open_reader(source_)) reader_ = std::move(*opened);
    }
    // Every change notice is taken, also while the source is not shown: none waits unread to wake
    // the pin again, and the first read after a pause still knows the content changed.
    if (reader_ && reader_->take_damage()) changed_ = true;
    if (status == LiveSourceStatus::visible) {
        // Visible only once the mirrored part could be placed in the source's image.
        status = LiveSourceStatus::unavailable;
        // The error made here is never reported; it only sends a missing reader down the same path
        // as an unreadable size.
        const core::Result<core::Size<std::uint32_t>> size =
            reader_ ? reader_->size() : core::Result<core::Size<std::uint32_t>>(core::Error::internal("无读取器"));
        if (size) {
            if (const auto region = live_thumbnail_source_rect(content_rect_, state, size->width, size->height)) {
                // An unchanged source needs no new read, but its region was still checked above,
                // so a moved or resized source can turn unavailable.
                if (!changed_ && !picture_.pixels.empty()) {
                    status = LiveSourceStatus::visible;
                } else if (auto frame = reader_->read(*region)) {
                    // Reached only after a good read. A failed one leaves changed_ set, so the
                    // next refresh reads again, and keeps the old picture.
                    picture_ = std::move(*frame);
                    changed_ = false;
                    new_picture = true;
                    status = LiveSourceStatus::visible;
                }
            }
        }
    }
    if (status != status_ || new_picture) {
        status_ = status;
        window_.repaint();
    }
}

// Lasts until the next refresh, which sets the status from the source again.
void LivePinController::mark_unavailable() {
    status_ = LiveSourceStatus::unavailable;
    window_.repaint();
}

}  // namespace brivanta::pin_window
