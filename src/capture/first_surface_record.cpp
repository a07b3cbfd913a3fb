/*
 * Translates X surface events into recorded window messages. record fills in the common fields,
 * then hands mouse events to pointer and keys to key; paint, focus loss and close are handled in
 * place. Two memories outlive an event: the tracked left press, which track_press starts, copies
 * onto moves and the release, and ends, and the last left press, which decides double clicks. A
 * recorder starts blocked, so pointer and key events are dropped until set_input_blocked(false).
 */
#include "capture/first_surface_record.hpp"

#include <algorithm>
#include <cstdlib>

#include "kestrelwire/x11/vk_keysym.hpp"

namespace brivanta::capture {

namespace {

using Kind = platform::SurfaceEvent::Kind;
namespace state = platform::surface_state;

std::uint64_t mk_flags(std::uint16_t x_state) {
    std::uint64_t flags = 0;
    if (x_state & state::kButton1) flags |= kMkLButton;
    // X numbers the buttons left, middle, right, so button 3 gives the right flag and button 2 the
    // middle one.
    if (x_state & state::kButton3) flags |= kMkRButton;
    if (x_state & state::kButton2) flags |= kMkMButton;
    if (x_state & state::kShift) flags |= kMkShift;
    if (x_state & state::kControl) flags |= kMkControl;
    return flags;
}

InputModifiers modifiers_of(std::uint16_t x_state) {
    return {(x_state & state::kControl) != 0, (x_state & state::kAlt) != 0, (x_state & state::kShift) != 0,
            (x_state & state::kSuper) != 0, false, (x_state & state::kCapsLock) != 0};
}

// X reports the state before the event: a press of button b is not in it yet, a release still is.
std::uint16_t state_after(const platform::SurfaceEvent& event) {
    std::uint16_t after = event.state;
    if (event.button >= 1 && event.button <= 3) {
        // Needs the three button bits to be consecutive in the state mask. Releasing button 1 with
        // Shift held leaves Shift alone.
        const std::uint16_t bit = static_cast<std::uint16_t>(state::kButton1 << (event.button - 1));
        after = event.kind == Kind::ButtonPress ? static_cast<std::uint16_t>(after | bit) : static_cast<std::uint16_t>(after & ~bit);
    }
    return after;
}

}  // namespace

void NativeInputRecorder::track_press(NativeInputEvent& recorded, std::int32_t x, std::int32_t y) {
    switch (recorded.message) {
    case message::kLButtonDown:
    case message::kLButtonDblClk:
        // At the last serial the press goes untracked, so that no number is used twice.
        if (press_serial_ == UINT64_MAX) {
            tracking_ = false;
            return;
        }
        ++press_serial_;
        press_x_ = x;
        press_y_ = y;
        tracking_ = true;
        recorded.press = {true, x, y, x, y, press_serial_};
        return;
    case message::kMouseMove:
    case message::kLButtonUp:
        // The release still carries the press it ends; clearing tracking_ first would strip it.
        if (tracking_) recorded.press = {true, press_x_, press_y_, x, y, press_serial_};
        if (recorded.message == message::kLButtonUp) tracking_ = false;
        return;
    case message::kRButtonDown:
    case message::kRButtonDblClk:
    case message::kCaptureChanged:
    case message::kKillFocus:
    case message::kClose:
        tracking_ = false;
        return;
    default: return;
    }
}

std::optional<NativeInputEvent> NativeInputRecorder::pointer(const platform::SurfaceEvent& event, NativeInputEvent base) {
    const std::uint16_t after = state_after(event);
    base.wparam = mk_flags(after);
    base.modifiers = modifiers_of(event.state);
    base.lparam = make_lparam(event.x, event.y);
    if (event.kind == Kind::Motion) {
        base.message = message::kMouseMove;
        // The clamp includes the far edge: with a width of 1920 an x of 1925 becomes 1920. lparam
        // and the tracked press are given the unclamped position.
        const std::int32_t x = std::clamp<std::int32_t>(event.x, 0, static_cast<std::int32_t>(bounds_.width));
        const std::int32_t y = std::clamp<std::int32_t>(event.y, 0, static_cast<std::int32_t>(bounds_.height));
        base.move_box = {x, y, x, y};
        base.buttons = (base.wparam & (kMkLButton | kMkRButton)) != 0 ? 1 : 0;
        track_press(base, event.x, event.y);
        return base;
    }
    if (event.button >= 4 && event.button <= 7) {
        // X sends a press and a release for each notch; recording both would scroll twice.
        if (event.kind == Kind::ButtonRelease) return std::nullopt;
        // Buttons 4/5 are one notch up/down, 6/7 one notch left/right.
        const bool vertical = event.button <= 5;
        const std::int16_t delta = (event.button == 4 || event.button == 7) ? 120 : -120;
        base.message = vertical ? message::kMouseWheel : message::kMouseHWheel;
        // The notch goes into the high word, above the button flags. The cast to 16 unsigned bits
        // turns -120 into 0xFF88 and keeps the sign from spreading into the upper half.
        base.wparam |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(delta)) << 16;
        // Wheel messages take screen coordinates, unlike the other pointer messages.
        base.lparam = make_lparam(event.root_x, event.root_y);
        return base;
    }
    const bool press = event.kind == Kind::ButtonPress;
    switch (event.button) {
    case 1: {
        base.message = press ? message::kLButtonDown : message::kLButtonUp;
        if (press) {
            // Both limits are inclusive: a press 500 ms later and 2 pixels off still makes a
            // double click. Without a remembered press quick is false, so the stored position does
            // not matter.
            const bool quick = last_left_press_ms_ && event.time_ms - *last_left_press_ms_ <= kDoubleClickMs;
            const bool close = std::abs(event.x - last_left_x_) <= kDoubleClickSlop && std::abs(event.y - last_left_y_) <= kDoubleClickSlop;
            if (quick && close) {
                base.message = message::kLButtonDblClk;
                // Forgotten so that a third quick press starts anew: down, double click, down.
                last_left_press_ms_.reset();
            } else {
                last_left_press_ms_ = event.time_ms;
                last_left_x_ = event.x;
                last_left_y_ = event.y;
            }
        }
        break;
    }
    case 2: base.message = press ? message::kMButtonDown : message::kMButtonUp; break;
    case 3: base.message = press ? message::kRButtonDown : message::kRButtonUp; break;
    default: return std::nullopt;
    }
    track_press(base, event.x, event.y);
    return base;
}

std::optional<NativeInputEvent> NativeInputRecorder::key(const platform::SurfaceEvent& event, NativeInputEvent base) {
    const auto vk = kestrelwire::x11::virtual_key_from_keysym(event.keysym);
    if (!vk) return std::nullopt;  // a key the capture window has no name for
    const bool press = event.kind == Kind::KeyPress;
    const bool alt = (event.state & state::kAlt) != 0;
    // Alt as held before the event selects the system variant of the message.
    base.message = press ? (alt ? message::kSysKeyDown : message::kKeyDown) : (alt ? message::kSysKeyUp : message::kKeyUp);
    base.wparam = *vk;
    base.lparam = event.repeat ? kKeyRepeatBit : 0;
    base.modifiers = modifiers_of(event.state);
    base.keystroke = Keystroke{event.key_name, event.text.empty() ? std::nullopt : std::optional(event.text)};
    // Ctrl+A, with or without Shift, ends the tracked press: later moves and the left release then
    // carry none.
    if (press && *vk == 0x41 && base.modifiers.control && !alt && !base.modifiers.platform) tracking_ = false;
    return base;
}

std::optional<NativeInputEvent> NativeInputRecorder::record(const platform::SurfaceEvent& event, std::int64_t received_qpc) {
    NativeInputEvent base;
    base.received_qpc = received_qpc;
    base.bounds = bounds_;
    base.wheel_lines = wheel_.scroll_lines;
    base.wheel_chars = wheel_.scroll_chars;
    switch (event.kind) {
    case Kind::Motion:
    case Kind::ButtonPress:
    case Kind::ButtonRelease:
        // Returning here leaves the press and double-click memory untouched by blocked input.
        if (input_blocked_) return std::nullopt;
        return pointer(event, base);
    case Kind::KeyPress:
    case Kind::KeyRelease:
        if (input_blocked_) return std::nullopt;
        return key(event, base);
    case Kind::Expose:
        base.message = message::kPaint;
        return base;
    case Kind::FocusOut:
        base.message = message::kKillFocus;
        // Moves and a late release after the focus is lost no longer count towards the old press.
        tracking_ = false;
        return base;
    case Kind::Message:
        if (event.message.message != platform::kWmClose) return std::nullopt;
        base.message = message::kClose;
        tracking_ = false;
        return base;
    case Kind::FocusIn:
    case Kind::Unmapped: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace brivanta::capture
