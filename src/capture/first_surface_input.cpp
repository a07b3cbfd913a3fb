#include "capture/first_surface_input.hpp"

#include <algorithm>

namespace brivanta::capture {

namespace {

constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkC = 0x43;
constexpr std::uint16_t kVkR = 0x52;

std::uint16_t virtual_key_of(const NativeInputEvent& event) { return static_cast<std::uint16_t>(event.wparam & 0xFFFF); }

// Wheel messages carry the signed delta in the high word of wparam and the pointer in screen
// coordinates.
std::int32_t wheel_delta(std::uint64_t wparam) { return static_cast<std::int16_t>((wparam >> 16) & 0xFFFF); }

// Squared distances of 32-bit points need 65 bits; GCC's 128-bit integer holds them exactly.
__extension__ using Wide = __int128;

Wide squared_distance(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const Wide dx = static_cast<Wide>(x1) - x0;
    const Wide dy = static_cast<Wide>(y1) - y0;
    return dx * dx + dy * dy;
}

InputModifiers modifiers_of_pointer(const NativeInputEvent& event) {
    InputModifiers modifiers = event.modifiers;
    modifiers.shift = modifiers.shift || (event.wparam & kMkShift) != 0;
    modifiers.control = modifiers.control || (event.wparam & kMkControl) != 0;
    return modifiers;
}

}  // namespace

std::int32_t lparam_x(std::int64_t lparam) { return static_cast<std::int16_t>(lparam & 0xFFFF); }
std::int32_t lparam_y(std::int64_t lparam) { return static_cast<std::int16_t>((lparam >> 16) & 0xFFFF); }

std::int64_t make_lparam(std::int32_t x, std::int32_t y) {
    const auto low = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(x, -32768, 32767)));
    const auto high = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(y, -32768, 32767)));
    return static_cast<std::int64_t>((static_cast<std::uint32_t>(high) << 16) | low);
}

bool is_key_message(std::uint32_t id) {
    return id == message::kKeyDown || id == message::kKeyUp || id == message::kSysKeyDown || id == message::kSysKeyUp;
}

bool is_pointer_message(std::uint32_t id) {
    return (id >= message::kMouseMove && id <= message::kMouseWheel) || id == message::kMouseHWheel;
}

bool is_key_repeat(const NativeInputEvent& event) { return (event.lparam & kKeyRepeatBit) != 0; }

std::optional<ReplayInput> convert_native_input(const NativeInputEvent& event, float scale) {
    ReplayInput out;
    out.received_qpc = event.received_qpc;
    out.press = event.press;
    out.taken_over = event.taken_over;
    const float divisor = scale > 0.0f ? scale : 1.0f;
    const auto at = [&](std::int32_t x, std::int32_t y) {
        out.x = static_cast<float>(x) / divisor;
        out.y = static_cast<float>(y) / divisor;
    };
    using Kind = ReplayInput::Kind;
    using Button = ReplayInput::Button;
    switch (event.message) {
    case message::kMouseMove:
    case message::kLButtonDown:
    case message::kLButtonUp:
    case message::kLButtonDblClk:
    case message::kRButtonDown:
    case message::kRButtonUp:
    case message::kRButtonDblClk:
    case message::kMButtonDown:
    case message::kMButtonUp:
    case message::kMButtonDblClk: {
        at(lparam_x(event.lparam), lparam_y(event.lparam));
        out.modifiers = modifiers_of_pointer(event);
        const std::uint32_t offset = event.message - message::kMouseMove;  // 0 move, then 3 per button
        if (offset == 0) {
            out.kind = Kind::PointerMove;
            return out;
        }
        const std::uint32_t step = (offset - 1) % 3;  // 0 down, 1 up, 2 double click
        out.button = offset <= 3 ? Button::Left : (offset <= 6 ? Button::Right : Button::Middle);
        out.kind = step == 1 ? Kind::PointerUp : Kind::PointerDown;
        out.click_count = step == 2 ? 2 : 1;
        return out;
    }
    case message::kMouseWheel:
    case message::kMouseHWheel: {
        at(saturating_offset(lparam_x(event.lparam), event.bounds.x), saturating_offset(lparam_y(event.lparam), event.bounds.y));
        out.kind = Kind::Wheel;
        out.modifiers = modifiers_of_pointer(event);
        const float notches = event.pointer_wheel ? event.wheel_steps : static_cast<float>(wheel_delta(event.wparam)) / 120.0f;
        if (event.message == message::kMouseWheel) {
            out.wheel_y = notches;
        } else {
            out.wheel_x = event.pointer_wheel ? notches : -notches;
        }
        return out;
    }
    case message::kKeyDown:
    case message::kSysKeyDown:
    case message::kKeyUp:
    case message::kSysKeyUp:
        out.kind = (event.message == message::kKeyDown || event.message == message::kSysKeyDown) ? Kind::KeyDown : Kind::KeyUp;
        out.virtual_key = virtual_key_of(event);
        out.repeat = is_key_repeat(event);
        out.modifiers = event.modifiers;
        if (event.keystroke) out.keystroke = *event.keystroke;
        return out;
    case message::kCaptureChanged:
        out.kind = Kind::CaptureLost;
        return out;
    default:
        return std::nullopt;
    }
}

std::int32_t saturating_offset(std::int32_t value, std::int32_t origin) {
    const std::int64_t difference = static_cast<std::int64_t>(value) - origin;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(difference, INT32_MIN, INT32_MAX));
}

bool NativeInputQueue::push(NativeInputEvent event) {
    if (event.message == message::kPaint) {
        const bool paint_waiting = std::any_of(events_.begin(), events_.end(),
                                               [](const NativeInputEvent& e) { return e.message == message::kPaint; });
        if (paint_waiting) return true;
    }
    if (event.message == message::kMouseMove && !events_.empty() && events_.back().message == message::kMouseMove &&
        events_.back().bounds == event.bounds) {
        merge_replay_mouse_move(events_.back(), event);
        return true;
    }
    if (events_.size() >= kCapacity) {
        const auto paint = std::find_if(events_.begin(), events_.end(),
                                        [](const NativeInputEvent& e) { return e.message == message::kPaint; });
        if (paint == events_.end()) return false;
        events_.erase(paint);
    }
    events_.push_back(std::move(event));
    return true;
}

std::optional<NativeInputEvent> NativeInputQueue::pop() {
    if (events_.empty()) return std::nullopt;
    NativeInputEvent event = std::move(events_.front());
    events_.pop_front();
    return event;
}

void keep_farther_drag_point(PressRecord& previous, const PressRecord& next) {
    if (previous.press_x != next.press_x || previous.press_y != next.press_y || previous.serial != next.serial) return;
    const auto before = squared_distance(previous.press_x, previous.press_y, previous.current_x, previous.current_y);
    const auto after = squared_distance(next.press_x, next.press_y, next.current_x, next.current_y);
    if (after > before) {
        previous.current_x = next.current_x;
        previous.current_y = next.current_y;
    }
}

void merge_replay_mouse_move(NativeInputEvent& previous, const NativeInputEvent& next) {
    if (previous.message != message::kMouseMove || next.message != message::kMouseMove) return;
    if (!(previous.bounds == next.bounds)) return;
    NativeInputEvent merged = next;
    if (previous.buttons != 2 && next.buttons != 2) {
        merged.buttons = static_cast<std::uint8_t>(previous.buttons | next.buttons);
        merged.move_box = {std::min(previous.move_box.min_x, next.move_box.min_x),
                           std::min(previous.move_box.min_y, next.move_box.min_y),
                           std::max(previous.move_box.max_x, next.move_box.max_x),
                           std::max(previous.move_box.max_y, next.move_box.max_y)};
    }
    if (previous.press.tracked && next.press.tracked) {
        // The farther of the two drag points stays; a tie keeps the earlier one.
        PressRecord kept = previous.press;
        keep_farther_drag_point(kept, next.press);
        if (kept.press_x == next.press.press_x && kept.press_y == next.press.press_y && kept.serial == next.press.serial) {
            merged.press.current_x = kept.current_x;
            merged.press.current_y = kept.current_y;
        }
    }
    merged.queued_move = previous.queued_move || next.queued_move;
    previous = std::move(merged);
}

bool is_modifier_virtual_key(std::uint16_t virtual_key) {
    return (virtual_key >= 16 && virtual_key <= 18) || virtual_key == 20 || virtual_key == 91 || virtual_key == 92 ||
           (virtual_key >= 160 && virtual_key <= 165);
}

bool is_selection_breaking_input(const NativeInputEvent& event) {
    switch (event.message) {
    case message::kRButtonDown:
    case message::kRButtonDblClk:
    case message::kMButtonDown:
    case message::kMButtonDblClk:
    case message::kMouseWheel:
    case message::kMouseHWheel:
    case message::kClose:
        return true;
    default:
        return is_key_message(event.message) && !is_modifier_virtual_key(virtual_key_of(event));
    }
}

void mark_key_gesture(NativeInputEvent& event) {
    if (is_key_repeat(event) || event.message != message::kKeyDown) return;
    const auto& m = event.modifiers;
    if (m.control || m.alt || m.platform || m.function) return;
    const auto key = virtual_key_of(event);
    if ((key == kVkC && m.shift) || (key == kVkR && !m.shift)) event.taken_over = true;
}

bool is_plain_enter(const NativeInputEvent& event) {
    const auto& m = event.modifiers;
    return event.message == message::kKeyDown && virtual_key_of(event) == kVkReturn && !is_key_repeat(event) &&
           !m.control && !m.alt && !m.shift && !m.platform && !m.function;
}

}  // namespace brivanta::capture
