#include "capture/first_surface_selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "capture/first_surface_geometry.hpp"
#include "capture/window_under_point.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::capture {

namespace {

constexpr std::uint16_t kVkEscape = 0x1B;
constexpr std::uint16_t kVkF4 = 0x73;
constexpr std::uint16_t kVkA = 0x41;
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkC = 0x43;
constexpr std::uint16_t kVkR = 0x52;
constexpr std::int32_t kClickSlop = 2;

std::uint16_t virtual_key(const NativeInputEvent& event) { return static_cast<std::uint16_t>(event.wparam & 0xFFFF); }

bool is_key_down(const NativeInputEvent& event) {
    return event.message == message::kKeyDown || event.message == message::kSysKeyDown;
}

bool is_ctrl_a(const NativeInputEvent& event) {
    const auto& m = event.modifiers;
    return is_key_down(event) && virtual_key(event) == kVkA && m.control && !m.alt && !m.platform && !m.function;
}

bool contains(const image::PixelRect& r, std::int64_t x, std::int64_t y) {
    return x >= r.x && y >= r.y && x < std::int64_t{r.x} + r.width && y < std::int64_t{r.y} + r.height;
}

bool near_rect(const image::PixelRect& r, std::int64_t x, std::int64_t y, double margin) {
    return static_cast<double>(x) >= r.x - margin && static_cast<double>(y) >= r.y - margin &&
           static_cast<double>(x) <= static_cast<double>(r.x) + r.width + margin &&
           static_cast<double>(y) <= static_cast<double>(r.y) + r.height + margin;
}

core::DesktopRect to_desktop(const image::PixelRect& r) {
    return {static_cast<std::int32_t>(r.x), static_cast<std::int32_t>(r.y), r.width, r.height};
}

image::PixelRect to_pixel(const core::DesktopRect& r) {
    return {static_cast<std::uint32_t>(std::max(r.x, 0)), static_cast<std::uint32_t>(std::max(r.y, 0)), r.width, r.height};
}

bool within_one(const image::PixelRect& a, const image::PixelRect& b) {
    const auto close = [](std::int64_t p, std::int64_t q) { return std::llabs(p - q) <= 1; };
    return close(a.x, b.x) && close(a.y, b.y) && close(a.width, b.width) && close(a.height, b.height);
}

std::int64_t distance_squared_to(const image::PixelRect& r, std::int64_t x, std::int64_t y) {
    const std::int64_t dx = x < r.x ? r.x - x : std::max<std::int64_t>(0, x - (std::int64_t{r.x} + r.width - 1));
    const std::int64_t dy = y < r.y ? r.y - y : std::max<std::int64_t>(0, y - (std::int64_t{r.y} + r.height - 1));
    return dx * dx + dy * dy;
}

}  // namespace

CropProperties crop_properties(const std::optional<image::PixelRect>& selection, bool dragging) {
    CropProperties properties;
    properties.dragging = dragging ? 1 : 0;
    if (selection) {
        const std::uint64_t left = selection->x, top = selection->y;
        const std::uint64_t right = left + selection->width, bottom = top + selection->height;
        properties.crop_lt = ((left << 16) | top) + 1;
        properties.crop_rb = ((right << 16) | bottom) + 1;
    }
    return properties;
}

EarlySelectionState::EarlySelectionState(EarlySelectionInputs inputs) : inputs_(std::move(inputs)) {
    if (inputs_.initial_selection && core::fits_within(*inputs_.initial_selection, inputs_.width, inputs_.height)) {
        early_.selection = inputs_.initial_selection;
    }
    if (!inputs_.screens.empty()) {
        early_.screen_index = std::min(inputs_.screen_index, inputs_.screens.size() - 1);
        const auto& screen = inputs_.screens[early_.screen_index];
        early_.pointer = {static_cast<std::int32_t>(screen.x + screen.width / 2), static_cast<std::int32_t>(screen.y + screen.height / 2)};
    }
    if (inputs_.pointer) {
        early_.pointer = clamp_point(inputs_.pointer->x, inputs_.pointer->y);
        pointer_known_ = true;
    }
    recompute_hover();
}

core::Point<std::int32_t> EarlySelectionState::clamp_point(std::int32_t x, std::int32_t y) const {
    return {std::clamp<std::int32_t>(x, 0, static_cast<std::int32_t>(inputs_.width)),
            std::clamp<std::int32_t>(y, 0, static_cast<std::int32_t>(inputs_.height))};
}

FrameOverlay EarlySelectionState::overlay() const {
    if (early_.selection) return {early_.selection, true};
    return {early_.hover_target, false};
}

bool EarlySelectionState::has_pending_key() const {
    for (std::size_t i = 0; i < pending_replay_.size(); ++i) {
        const auto& e = pending_replay_[i];
        if (!is_key_message(e.message) || is_modifier_virtual_key(virtual_key(e)) || e.taken_over) continue;
        if (is_key_down(e)) return true;
        const bool follows_down = std::any_of(pending_replay_.begin(), pending_replay_.begin() + static_cast<std::ptrdiff_t>(i),
                                              [&](const NativeInputEvent& d) { return is_key_down(d) && d.wparam == e.wparam; });
        if (follows_down) return true;
    }
    return false;
}

void EarlySelectionState::drop_pointer_dependent() {
    std::erase_if(pending_replay_, [](const NativeInputEvent& e) { return e.pointer_wheel || e.queued_move; });
}

std::optional<image::PixelRect> EarlySelectionState::window_at(core::Point<std::int32_t> point) const {
    auto found = window_rect_at_point(inputs_.windows, inputs_.width, inputs_.height, point.x, point.y);
    if (!found) return std::nullopt;
    grab::ScreenLayout layout{0, 0, inputs_.width, inputs_.height, {}};
    for (const auto& s : inputs_.screens) layout.screens.push_back(to_desktop(s));
    return to_pixel(grab::snap_to_covered_monitor(to_desktop(*found), layout, point.x, point.y));
}

void EarlySelectionState::recompute_hover() {
    if (early_.chosen_target) {
        early_.hover_target = early_.chosen_target;
        return;
    }
    const bool idle = gesture_ == Gesture::None;
    const bool inside = early_.pointer.x < static_cast<std::int32_t>(inputs_.width) &&
                        early_.pointer.y < static_cast<std::int32_t>(inputs_.height);
    if (!early_.cancelled && !handed_over_ && !early_.selection && !press_.held && !has_pending_key() && idle && pointer_known_ &&
        inside) {
        early_.hover_target = window_at(early_.pointer);
    } else {
        early_.hover_target.reset();
    }
}

platform::SurfaceCursor EarlySelectionState::cursor_at(core::Point<std::int32_t> point) const {
    using C = platform::SurfaceCursor;
    if (!early_.selection) return C::Cross;
    const auto snapped = snap_scaled_rect(*early_.selection, 1.0, 0.0, 0.0);
    const double tolerance = inputs_.hit_tolerance;
    constexpr C kHandleCursors[] = {C::SizeNWSE, C::SizeNS, C::SizeNESW, C::SizeWE, C::SizeWE, C::SizeNESW, C::SizeNS, C::SizeNWSE};
    for (std::size_t i = 0; i < snapped.handles.size(); ++i) {
        if (std::abs(snapped.handles[i].x - point.x) <= tolerance && std::abs(snapped.handles[i].y - point.y) <= tolerance) {
            return kHandleCursors[i];
        }
    }
    return contains(*early_.selection, point.x, point.y) ? C::SizeAll : C::Cross;
}

void EarlySelectionState::begin_gesture(core::Point<std::int32_t> point) {
    anchor_ = point;
    if (early_.selection) {
        const auto snapped = snap_scaled_rect(*early_.selection, 1.0, 0.0, 0.0);
        const double tolerance = inputs_.hit_tolerance;
        for (std::size_t i = 0; i < snapped.handles.size(); ++i) {
            if (std::abs(snapped.handles[i].x - point.x) <= tolerance && std::abs(snapped.handles[i].y - point.y) <= tolerance) {
                gesture_ = Gesture::Resize;
                resize_handle_ = i;
                gesture_origin_ = *early_.selection;
                return;
            }
        }
        if (contains(*early_.selection, point.x, point.y)) {
            gesture_ = Gesture::Move;
            gesture_origin_ = *early_.selection;
            return;
        }
    }
    gesture_ = Gesture::Create;
}

void EarlySelectionState::update_gesture(core::Point<std::int32_t> point) {
    const auto w = static_cast<std::int32_t>(inputs_.width), h = static_cast<std::int32_t>(inputs_.height);
    switch (gesture_) {
    case Gesture::None: return;
    case Gesture::Create: {
        const auto rect = image::rect_from_corners_clamped(anchor_.x, anchor_.y, point.x, point.y, w, h);
        early_.selection = rect.width > 0 && rect.height > 0 ? std::optional(rect) : std::nullopt;
        return;
    }
    case Gesture::Move: {
        const std::int64_t max_x = std::int64_t{w} - gesture_origin_.width, max_y = std::int64_t{h} - gesture_origin_.height;
        const std::int64_t x = std::clamp<std::int64_t>(std::int64_t{gesture_origin_.x} + point.x - anchor_.x, 0, max_x);
        const std::int64_t y = std::clamp<std::int64_t>(std::int64_t{gesture_origin_.y} + point.y - anchor_.y, 0, max_y);
        early_.selection = image::PixelRect{static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), gesture_origin_.width,
                                            gesture_origin_.height};
        return;
    }
    case Gesture::Resize: {
        // The handle's edges follow the pointer; the opposite edges stay.
        std::int64_t left = gesture_origin_.x, top = gesture_origin_.y;
        std::int64_t right = left + gesture_origin_.width, bottom = top + gesture_origin_.height;
        const std::int64_t dx = std::int64_t{point.x} - anchor_.x, dy = std::int64_t{point.y} - anchor_.y;
        const std::size_t i = resize_handle_;
        if (i == 0 || i == 3 || i == 5) left += dx;
        if (i == 2 || i == 4 || i == 7) right += dx;
        if (i == 0 || i == 1 || i == 2) top += dy;
        if (i == 5 || i == 6 || i == 7) bottom += dy;
        const auto rect = image::rect_from_corners_clamped(static_cast<std::int32_t>(std::clamp<std::int64_t>(left, INT32_MIN, INT32_MAX)),
                                                           static_cast<std::int32_t>(std::clamp<std::int64_t>(top, INT32_MIN, INT32_MAX)),
                                                           static_cast<std::int32_t>(std::clamp<std::int64_t>(right, INT32_MIN, INT32_MAX)),
                                                           static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, INT32_MIN, INT32_MAX)),
                                                           w, h);
        if (rect.width > 0 && rect.height > 0) early_.selection = rect;
        return;
    }
    }
}

void EarlySelectionState::end_gesture(core::Point<std::int32_t> point) {
    update_gesture(point);
    gesture_ = Gesture::None;
}

std::vector<NativeInputEvent> EarlySelectionState::take_replay() {
    if (std::exchange(queued_press_held_, false)) {
        NativeInputEvent lost;
        lost.message = message::kCaptureChanged;
        lost.bounds = handover_queue_.back().bounds;
        lost.received_qpc = handover_queue_.back().received_qpc;
        handover_queue_.push_back(std::move(lost));
    }
    std::vector<NativeInputEvent> out = std::move(pending_replay_);
    pending_replay_.clear();
    out.insert(out.end(), std::make_move_iterator(handover_queue_.begin()), std::make_move_iterator(handover_queue_.end()));
    handover_queue_.clear();
    return out;
}

core::Result<void> EarlySelectionState::queue_key(NativeInputEvent event) {
    if (is_key_down(event) && is_key_repeat(event) && !is_ctrl_a(event)) return core::ok();
    const std::size_t keys = static_cast<std::size_t>(std::count_if(pending_replay_.begin(), pending_replay_.end(),
                                                                    [](const NativeInputEvent& e) { return is_key_message(e.message); }));
    if (keys >= kMaxQueuedKeys || pending_replay_.size() >= kMaxReplay) {
        return core::Error::internal("快速首屏按键队列已满，需要切换到完整界面");
    }
    early_.queued_keys.push_back({event.wparam, event.message, event.lparam});
    pending_replay_.push_back(std::move(event));
    return core::ok();
}

core::Result<void> EarlySelectionState::queue_pointer_move(const NativeInputEvent& event) {
    const bool no_button = (event.wparam & (kMkLButton | kMkRButton | kMkMButton)) == 0;
    if (no_button && !early_.selection && event.buttons != 1) {
        const bool wheel_waiting = std::any_of(pending_replay_.begin(), pending_replay_.end(),
                                               [](const NativeInputEvent& e) { return e.pointer_wheel; });
        if (!wheel_waiting) return core::ok();
        if (!pending_replay_.empty() && pending_replay_.back().queued_move) {
            merge_replay_mouse_move(pending_replay_.back(), event);
            return core::ok();
        }
        if (pending_replay_.size() >= kMaxReplay) return core::Error::internal("快速首屏待重放输入队列已满");
        NativeInputEvent queued = event;
        queued.queued_move = true;
        pending_replay_.push_back(std::move(queued));
        return core::ok();
    }
    drop_pointer_dependent();
    return core::ok();
}

core::Result<void> EarlySelectionState::handle_wheel(const NativeInputEvent& event, core::Point<std::int32_t> point) {
    if (early_.chosen_target && !has_pending_key()) return core::ok();
    if (has_pending_key()) {
        if (pending_replay_.size() >= kMaxReplay) return core::Error::internal("快速首屏待重放输入队列已满");
        pending_replay_.push_back(event);
        return core::ok();
    }
    const std::int32_t delta = static_cast<std::int16_t>((event.wparam >> 16) & 0xFFFF);
    const bool vertical = event.message == message::kMouseWheel;
    const bool shift = event.modifiers.shift || (event.wparam & kMkShift) != 0;
    const bool scrolls = vertical ? (shift ? event.wheel_chars != 0 : event.wheel_lines != 0) : (shift && event.wheel_chars != 0);
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < static_cast<std::int32_t>(inputs_.width) &&
                        point.y < static_cast<std::int32_t>(inputs_.height);
    const bool buttons = (event.wparam & (kMkLButton | kMkRButton)) != 0;
    if (!early_.selection && !press_.held && !buttons && inside && gesture_ == Gesture::None) {
        if (!scrolls) return core::ok();
        if (pending_replay_.size() >= kMaxReplay) return core::Error::internal("快速首屏待重放输入队列已满");
        NativeInputEvent queued = event;
        queued.pointer_wheel = true;
        queued.wheel_steps = static_cast<float>(delta) / 120.0f * (vertical ? 1.0f : -1.0f);
        pending_replay_.push_back(std::move(queued));
        return core::ok();
    }
    if (scrolls && early_.selection && gesture_ == Gesture::None && inside) {
        // Whole notches grow (away from the user) or shrink the selection by one pixel each.
        const image::PixelRect canvas{0, 0, inputs_.width, inputs_.height};
        if (auto grown = grab::grow_selection(canvas, *early_.selection, delta / 120)) early_.selection = grown;
    }
    return core::ok();
}

void EarlySelectionState::press(const NativeInputEvent& event, core::Point<std::int32_t> point, EventOutcome& outcome) {
    drop_pointer_dependent();
    press_ = Press{true, point.x, point.y, false, false, true, false};
    early_.press = {true, point.x, point.y};
    const double margin = 7.0 * static_cast<double>(inputs_.scale);
    if (early_.chosen_target && near_rect(*early_.chosen_target, point.x, point.y, margin)) {
        press_.on_target = true;
    } else {
        early_.chosen_target.reset();
        begin_gesture(point);
    }
    (void)event;
    outcome.grab_pointer = true;
}

void EarlySelectionState::move(const NativeInputEvent& event, core::Point<std::int32_t> point) {
    if (press_.click_armed && event.buttons != 2) {
        const auto far = [&](std::int32_t x, std::int32_t y) {
            return std::abs(std::int64_t{x} - press_.x) > kClickSlop || std::abs(std::int64_t{y} - press_.y) > kClickSlop;
        };
        const auto& box = event.move_box;
        if (far(box.min_x, box.min_y) || far(box.max_x, box.max_y) || far(box.min_x, box.max_y) || far(box.max_x, box.min_y)) {
            press_.moved = true;
        }
    }
    if (press_.on_target && !press_.drag_started) {
        const bool own_press = event.press.tracked && event.press.press_x == press_.x && event.press.press_y == press_.y;
        const std::int32_t px = own_press ? event.press.current_x : point.x;
        const std::int32_t py = own_press ? event.press.current_y : point.y;
        if (!moved_past_drag_threshold(press_.x, press_.y, px, py, inputs_.scale)) return;
        press_.drag_started = true;
        press_.on_target = false;
        early_.chosen_target.reset();
        begin_gesture({press_.x, press_.y});
    }
    // A new rectangle starts only once the pointer left the click slop, so a click stays a click.
    if (gesture_ == Gesture::Create && !press_.moved) return;
    if (gesture_ != Gesture::None) press_.drag_started = true;
    update_gesture(point);
}

void EarlySelectionState::release(core::Point<std::int32_t> point, EventOutcome& outcome) {
    const bool click = press_.click_armed && !press_.moved && std::abs(std::int64_t{point.x} - press_.x) <= kClickSlop &&
                       std::abs(std::int64_t{point.y} - press_.y) <= kClickSlop && !press_.drag_started;
    bool skip_window_click = false;
    if (press_.on_target && !press_.drag_started) {
        if (!moved_past_drag_threshold(press_.x, press_.y, point.x, point.y, inputs_.scale)) {
            early_.selection = early_.chosen_target;
            skip_window_click = true;
        } else {
            begin_gesture({press_.x, press_.y});
        }
        early_.chosen_target.reset();
    }
    if (gesture_ == Gesture::Create && click) {
        gesture_ = Gesture::None;  // a click makes no rectangle
    } else {
        end_gesture(point);
    }
    if (click && !skip_window_click && !early_.selection) early_.selection = window_at(point);
    if (!early_.selection) {
        for (std::size_t i = 0; i < inputs_.screens.size(); ++i) {
            if (contains(inputs_.screens[i], point.x, point.y)) {
                early_.screen_index = i;
                break;
            }
        }
    }
    press_ = Press{};
    early_.press = {};
    outcome.release_pointer = true;
}

void EarlySelectionState::select_all(NativeInputEvent& event, EventOutcome& outcome) {
    if (early_.cancelled || gesture_ != Gesture::None || has_pending_key() || inputs_.screens.empty()) return;
    const auto cursor = early_.pointer;
    const image::PixelRect* nearest = &inputs_.screens.front();
    for (const auto& s : inputs_.screens) {
        if (distance_squared_to(s, cursor.x, cursor.y) < distance_squared_to(*nearest, cursor.x, cursor.y)) nearest = &s;
    }
    const auto current = early_.chosen_target ? early_.chosen_target : early_.selection;
    const image::PixelRect whole{0, 0, inputs_.width, inputs_.height};
    const image::PixelRect target = current && within_one(*current, *nearest) ? whole : *nearest;
    drop_pointer_dependent();
    press_ = Press{};
    early_.press = {};
    gesture_ = Gesture::None;
    early_.selection.reset();
    early_.chosen_target = target;
    early_.hover_target = target;
    select_all_latched_ = true;
    event.taken_over = true;  // the first surface carried the Ctrl+A out
    outcome.release_pointer = true;
    outcome.repaint = true;
}

bool EarlySelectionState::cancel(bool right_button, EventOutcome& outcome) {
    drop_pointer_dependent();
    const bool had_target = early_.chosen_target.has_value();
    early_.hover_target.reset();
    early_.chosen_target.reset();
    const bool gesture_ended = gesture_ != Gesture::None || press_.held;
    if (gesture_ == Gesture::Create) early_.selection.reset();
    if (gesture_ == Gesture::Move || gesture_ == Gesture::Resize) early_.selection = gesture_origin_;
    gesture_ = Gesture::None;
    press_ = Press{};
    early_.press = {};
    outcome.release_pointer = true;
    outcome.repaint = true;
    if (right_button && had_target) return false;
    if (gesture_ended) return false;
    if (right_button && early_.selection) {
        early_.selection.reset();
        return false;
    }
    early_.cancelled = true;
    return true;
}

bool EarlySelectionState::arm_middle(const NativeInputEvent& event, core::Point<std::int32_t> point) {
    const bool busy = press_.held || (event.wparam & (kMkLButton | kMkRButton)) != 0 || has_pending_key() || gesture_ != Gesture::None;
    if (busy) return false;
    using Kind = EarlyAction::Kind;
    if (early_.selection) {
        early_.early_action = {Kind::SelectionAction, *early_.selection, point, 0};
    } else if (early_.chosen_target) {
        early_.early_action = {Kind::MiddleOnTarget, *early_.chosen_target, point, 0};
    } else if (early_.hover_target) {
        early_.early_action = {Kind::MiddleOnWindow, *early_.hover_target, point, 0};
    } else {
        return false;
    }
    return true;
}

bool EarlySelectionState::arm_double_click(const NativeInputEvent& event, core::Point<std::int32_t> point) {
    const auto& m = event.modifiers;
    const bool plain = !m.control && !m.alt && !m.shift && !m.platform && (event.wparam & (kMkShift | kMkControl)) == 0;
    if (!plain || !early_.selection || !contains(*early_.selection, point.x, point.y) || has_pending_key()) return false;
    early_.early_action = {EarlyAction::Kind::SelectionAction, *early_.selection, point, 1};
    return true;
}

// Enter on a window and the key gestures Shift+C and R: recorded for the capture window, and the
// key marked as taken over so its replay does not act a second time.
void EarlySelectionState::arm_key(NativeInputEvent& event) {
    using Kind = EarlyAction::Kind;
    const auto vk = virtual_key(event);
    const bool busy = press_.held || has_pending_key() || gesture_ != Gesture::None;
    const auto target = early_.chosen_target ? early_.chosen_target : early_.hover_target;
    if (is_plain_enter(event)) {
        early_.early_action = {};
        if (busy || early_.selection || !target) return;
        early_.early_action = {Kind::Confirm, *target, early_.pointer, 1};
        event.taken_over = true;
    } else {
        NativeInputEvent probe = event;
        mark_key_gesture(probe);
        if (!probe.taken_over || (vk != kVkC && vk != kVkR)) return;
        early_.early_action = {};
        const auto rect = early_.selection ? early_.selection : target;
        if (busy || !rect) return;
        const auto variant = static_cast<std::uint8_t>(vk == kVkR && early_.selection ? 3 : 2);
        early_.early_action = {Kind::KeyGesture, *rect, early_.pointer, variant};
        event.taken_over = true;
    }
    held_taken_over_.push_back(vk);
}

bool EarlySelectionState::swallow_taken_over_key(const NativeInputEvent& event) {
    const auto vk = virtual_key(event);
    const auto held = std::find(held_taken_over_.begin(), held_taken_over_.end(), vk);
    if (held == held_taken_over_.end()) return false;
    if (is_key_down(event) && is_key_repeat(event)) return true;
    if (event.message == message::kKeyUp || event.message == message::kSysKeyUp) {
        held_taken_over_.erase(held);
        return true;
    }
    return false;
}

namespace {

// An arrow key or W, A, S, D with no modifier but Shift: the first surface's nudge keys, which it
// acts on itself and does not queue.
bool is_plain_nudge_key(const NativeInputEvent& event) {
    const auto& m = event.modifiers;
    return is_key_message(event.message) && !m.control && !m.alt && !m.platform && !m.function &&
           nudge_virtual_key(virtual_key(event)).has_value();
}

}  // namespace

core::Result<EventOutcome> EarlySelectionState::handle(NativeInputEvent event) {
    if (early_.cancelled) {
        EventOutcome ended;
        ended.done = true;
        return ended;
    }
    const auto before_selection = early_.selection;
    const auto before_hover = early_.hover_target;
    const auto nudge = native_nudge_message(nudge_keys_, event, !select_all_latched_);
    early_.nudge_keys = nudge_keys_;
    const bool pressed = press_.held;
    auto outcome = handed_over_ ? handle_after_answer(event) : handle_before_answer(event);
    if (!outcome) return outcome;
    if (nudge) {
        outcome->nudge = nudge;
        outcome->nudge_pressed = pressed || queued_press_held_;
    }
    if (!handed_over_) {
        if (early_.selection != before_selection) early_.early_action = {};
        recompute_hover();
        if (early_.selection != before_selection || early_.hover_target != before_hover) outcome->repaint = true;
        outcome->cursor = cursor_at(early_.pointer);
    }
    early_.dragging = press_.held || gesture_ != Gesture::None;
    return outcome;
}

core::Result<EventOutcome> EarlySelectionState::handle_before_answer(NativeInputEvent& event) {
    EventOutcome outcome;
    const auto id = event.message;
    if (select_all_latched_ && id == message::kKeyUp && virtual_key(event) == kVkA) {
        select_all_latched_ = false;
        event.taken_over = true;
        BRIVANTA_TRY_VOID(queue_key(std::move(event)));
        return outcome;
    }
    if (is_key_down(event) && virtual_key(event) == kVkF4 && event.modifiers.alt) {
        early_.cancelled = true;
        outcome.done = true;
        return outcome;
    }
    const bool client_point = id == message::kMouseMove || (id >= message::kLButtonDown && id <= message::kMButtonDblClk);
    core::Point<std::int32_t> point = early_.pointer;
    if (client_point) {
        point = clamp_point(lparam_x(event.lparam), lparam_y(event.lparam));
        early_.pointer = point;
        pointer_known_ = true;
    } else if (id == message::kMouseWheel || id == message::kMouseHWheel) {
        point = {saturating_offset(lparam_x(event.lparam), event.bounds.x), saturating_offset(lparam_y(event.lparam), event.bounds.y)};
        early_.pointer = clamp_point(point.x, point.y);
        pointer_known_ = true;
    }
    const bool nudge_key = is_plain_nudge_key(event);
    const bool ends_action = !nudge_key && (id == message::kLButtonDown || id == message::kRButtonDown || id == message::kRButtonDblClk ||
                             id == message::kMouseWheel || id == message::kMouseHWheel || id == message::kClose ||
                             (is_key_message(id) && !is_modifier_virtual_key(virtual_key(event)) &&
                              std::find(held_taken_over_.begin(), held_taken_over_.end(), virtual_key(event)) == held_taken_over_.end()));
    if (ends_action) early_.early_action = {};
    switch (id) {
    case message::kMouseMove:
        if (press_.held) {
            move(event, point);
        } else {
            BRIVANTA_TRY_VOID(queue_pointer_move(event));
        }
        return outcome;
    case message::kLButtonDblClk:
        if (arm_double_click(event, point)) return outcome;
        early_.early_action = {};
        press(event, point, outcome);
        return outcome;
    case message::kLButtonDown:
        press(event, point, outcome);
        return outcome;
    case message::kMButtonDown:
    case message::kMButtonDblClk:
        early_.early_action = {};
        arm_middle(event, point);
        return outcome;
    case message::kLButtonUp:
        if (press_.held) release(point, outcome);
        return outcome;
    case message::kRButtonDown:
    case message::kRButtonDblClk:
        outcome.done = cancel(true, outcome);
        return outcome;
    case message::kMouseWheel:
    case message::kMouseHWheel:
        BRIVANTA_TRY_VOID(handle_wheel(event, point));
        return outcome;
    case message::kCaptureChanged:
        if (press_.held) {
            gesture_ = Gesture::None;
            press_ = Press{};
            early_.press = {};
        }
        return outcome;
    case message::kClose:
        early_.cancelled = true;
        outcome.done = true;
        return outcome;
    case message::kKillFocus:
        select_all_latched_ = false;
        return outcome;
    default: break;
    }
    if (!is_key_message(id)) return outcome;
    if (virtual_key(event) == kVkEscape) {
        if (is_key_down(event) && !is_key_repeat(event)) outcome.done = cancel(false, outcome);
        return outcome;
    }
    if (swallow_taken_over_key(event)) return outcome;
    // The nudge moves the real pointer (`handle` took its step); nothing is queued for it.
    if (nudge_key && !select_all_latched_) return outcome;
    if (is_ctrl_a(event)) select_all(event, outcome);
    if (is_key_down(event) && !is_key_repeat(event) && (virtual_key(event) == kVkReturn || virtual_key(event) == kVkC ||
                                                        virtual_key(event) == kVkR)) {
        arm_key(event);
    }
    BRIVANTA_TRY_VOID(queue_key(std::move(event)));
    return outcome;
}

core::Result<EventOutcome> EarlySelectionState::handle_after_answer(NativeInputEvent& event) {
    EventOutcome outcome;
    const auto id = event.message;
    if ((id == message::kRButtonDown && !early_.selection && !early_.chosen_target) || id == message::kClose ||
        (is_key_down(event) && virtual_key(event) == kVkEscape) || (is_key_down(event) && virtual_key(event) == kVkF4 && event.modifiers.alt)) {
        early_.cancelled = true;
        outcome.done = true;
        return outcome;
    }
    const bool replayable = is_pointer_message(id) || is_key_message(id) || id == message::kCaptureChanged;
    if (!replayable) return outcome;
    if (id == message::kMouseMove && !handover_queue_.empty() && handover_queue_.back().message == message::kMouseMove) {
        merge_replay_mouse_move(handover_queue_.back(), event);
        return outcome;
    }
    if (handover_queue_.size() >= kMaxReplay) return core::Error::internal("快速首屏交接输入队列已满");
    if (id == message::kLButtonDown || id == message::kLButtonDblClk) queued_press_held_ = true;
    if (id == message::kLButtonUp || id == message::kCaptureChanged) queued_press_held_ = false;
    handover_queue_.push_back(std::move(event));
    return outcome;
}

core::Result<std::optional<EarlySelection>> EarlySelectionState::answer_handover(bool placement_matches, bool input_waiting) {
    if (handed_over_) return std::optional(early_);
    if (press_.held || gesture_ != Gesture::None || input_waiting) return std::optional<EarlySelection>{};
    if (!placement_matches) return core::Error::internal("完整截图窗口与快速首屏的物理坐标不一致");
    handed_over_ = true;
    press_ = Press{};
    early_.press = {};
    early_.dragging = false;
    return std::optional(early_);
}

}  // namespace brivanta::capture
