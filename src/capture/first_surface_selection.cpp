/*
 * Turns recorded mouse and keyboard events into a selection and keeps the input that must be
 * replayed later. `handle` is the entry for an event: it works out the nudge step, then
 * `handed_over_` picks the handler for before or after the answer. Before it, pointer events drive
 * `press_` and `gesture_`, which change `early_`, while keys and some wheel turns and moves wait
 * in `pending_replay_`. After it, `early_`'s selection stays as it was answered and input goes to
 * `handover_queue_`. `answer_handover` makes the switch once no press, gesture or waiting input is
 * left, and `take_replay` empties both queues, older input in front.
 */
#include "capture/first_surface_selection.hpp"

#include <algorithm>
#include <cstdlib>

#include "area_selection/edges.hpp"
#include "area_selection/screen_choice.hpp"
#include "area_selection/steps.hpp"
#include "capture/first_surface_geometry.hpp"
#include "capture/window_under_point.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::capture {

namespace {

using area_selection::DragMode;

constexpr std::uint16_t kVkEscape = 0x1B;
constexpr std::uint16_t kVkF4 = 0x73;
constexpr std::uint16_t kVkA = 0x41;
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkC = 0x43;
constexpr std::uint16_t kVkR = 0x52;
// Pixels a click may wander on each axis, both ends included: pressed at (100, 100), a release at
// (102, 98) is still a click and one at (103, 100) is not.
constexpr std::int32_t kClickSlop = 2;

std::uint16_t virtual_key(const NativeInputEvent& event) { return static_cast<std::uint16_t>(event.wparam & 0xFFFF); }

bool is_key_down(const NativeInputEvent& event) {
    return event.message == message::kKeyDown || event.message == message::kSysKeyDown;
}

// Shift is not tested, so Ctrl+Shift+A counts too. Repeats also match, which `queue_key` relies on
// to let them through.
bool is_ctrl_a(const NativeInputEvent& event) {
    const auto& m = event.modifiers;
    return is_key_down(event) && virtual_key(event) == kVkA && m.control && !m.alt && !m.platform && !m.function;
}

// Works in double so that `r.x - margin` can go below zero for a rectangle at the canvas edge.
// Points exactly on the widened border count as near.
bool near_rect(const image::PixelRect& r, std::int64_t x, std::int64_t y, double margin) {
    return static_cast<double>(x) >= r.x - margin && static_cast<double>(y) >= r.y - margin &&
           static_cast<double>(x) <= static_cast<double>(r.x) + r.width + margin &&
           static_cast<double>(y) <= static_cast<double>(r.y) + r.height + margin;
}

platform::SurfaceCursor resize_cursor(area_selection::ResizeDirection direction) {
    using C = platform::SurfaceCursor;
    using D = area_selection::ResizeDirection;
    switch (direction) {
    case D::Horizontal: return C::SizeWE;
    case D::Vertical: return C::SizeNS;
    case D::DiagonalDown: return C::SizeNWSE;
    case D::DiagonalUp: return C::SizeNESW;
    case D::None: break;
    }
    return C::Cross;
}

}  // namespace

CropProperties crop_properties(const std::optional<image::PixelRect>& selection, bool dragging) {
    CropProperties properties;
    properties.dragging = dragging ? 1 : 0;
    if (selection) {
        const std::uint64_t left = selection->x, top = selection->y;
        const std::uint64_t right = left + selection->width, bottom = top + selection->height;
        // The added 1 keeps 0 free to mean "no selection", even for a rectangle at (0, 0). For x
        // 10, y 20, 30 × 40 this gives (10 << 16 | 20) + 1 = 655381, and the corner below (40 <<
        // 16 | 60) + 1 = 2621501. The vertical value has to fit in 16 bits or it runs into the
        // horizontal one.
        properties.crop_lt = ((left << 16) | top) + 1;
        properties.crop_rb = ((right << 16) | bottom) + 1;
    }
    return properties;
}

EarlySelectionState::EarlySelectionState(EarlySelectionInputs inputs) : inputs_(std::move(inputs)) {
    // An initial selection that does not fit the canvas is dropped, not clipped.
    if (inputs_.initial_selection && core::fits_within(*inputs_.initial_selection, inputs_.width, inputs_.height)) {
        early_.selection = inputs_.initial_selection;
    }
    // The check also protects `size() - 1`, which would wrap round for an empty list. The screen's
    // centre is a stand-by position: `pointer_known_` stays false, so no window is hovered until a
    // real position arrives.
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
    return area_selection::clamp_to_canvas({x, y}, canvas());
}

area_selection::Area EarlySelectionState::canvas() const { return {0, 0, inputs_.width, inputs_.height}; }

std::optional<area_selection::Area> EarlySelectionState::selection_area() const {
    if (!early_.selection) return std::nullopt;
    return area_selection::area_of(*early_.selection);
}

bool EarlySelectionState::creating() const { return gesture_ && gesture_->mode == DragMode::New; }

// The flag tells the painter which of the two it got: true for a selection, false for a hover
// target, which may be empty.
FrameOverlay EarlySelectionState::overlay() const {
    if (early_.selection) return {early_.selection, true};
    return {early_.hover_target, false};
}

// Tells whether replay still has a key to act on. While it does, later wheel turns wait behind it,
// and hover, Ctrl+A and the early finishing actions are held back, because the key may change what
// they would apply to.
bool EarlySelectionState::has_pending_key() const {
    for (std::size_t i = 0; i < pending_replay_.size(); ++i) {
        const auto& e = pending_replay_[i];
        if (!is_key_message(e.message) || is_modifier_virtual_key(virtual_key(e)) || e.taken_over) continue;
        if (is_key_down(e)) return true;
        // An untouched key-down would have returned above, so this catches a key-up that was not
        // taken over although its key-down was. A key-up with no key-down in the queue does not
        // count.
        const bool follows_down = std::any_of(pending_replay_.begin(), pending_replay_.begin() + static_cast<std::ptrdiff_t>(i),
                                              [&](const NativeInputEvent& d) { return is_key_down(d) && d.wparam == e.wparam; });
        if (follows_down) return true;
    }
    return false;
}

// Removes waiting wheel turns and the moves queued behind them, which lose their meaning once a
// press, cancel or Ctrl+A changes what is under the pointer. Queued keys stay, in their order.
void EarlySelectionState::drop_pointer_dependent() {
    std::erase_if(pending_replay_, [](const NativeInputEvent& e) { return e.pointer_wheel || e.queued_move; });
}

std::optional<image::PixelRect> EarlySelectionState::window_at(core::Point<std::int32_t> point) const {
    auto found = window_rect_at_point(inputs_.windows, inputs_.width, inputs_.height, point.x, point.y);
    if (!found) return std::nullopt;
    // The layout is rebuilt from the screens on each call, with the canvas origin at (0, 0) to
    // match surface pixels.
    grab::ScreenLayout layout{0, 0, inputs_.width, inputs_.height, {}};
    for (const auto& s : inputs_.screens) layout.screens.push_back(area_selection::area_of(s));
    return area_selection::pixel_rect_of(
        grab::snap_to_covered_monitor(area_selection::area_of(*found), layout, point.x, point.y));
}

// Runs at construction and after each event handled before the answer. A target chosen with Ctrl+A
// wins over the pointer; otherwise one failed condition below clears the hover.
void EarlySelectionState::recompute_hover() {
    if (early_.chosen_target) {
        early_.hover_target = early_.chosen_target;
        return;
    }
    const bool idle = !gesture_;
    // Coordinates run to width - 1, so a pointer at x == width is already outside.
    const bool inside = early_.pointer.x < static_cast<std::int32_t>(inputs_.width) &&
                        early_.pointer.y < static_cast<std::int32_t>(inputs_.height);
    if (!early_.cancelled && !handed_over_ && !early_.selection && !press_.held && !has_pending_key() && idle && pointer_known_ &&
        inside) {
        early_.hover_target = window_at(early_.pointer);
    } else {
        early_.hover_target.reset();
    }
}

// The cursor shows the gesture a press here would start.
platform::SurfaceCursor EarlySelectionState::cursor_at(core::Point<std::int32_t> point) const {
    // Uses the same call and tolerance as `begin_gesture`; change them together, or the cursor
    // promises a different gesture from the one a press starts.
    const auto drag = area_selection::drag_from_handles(selection_area(), point, inputs_.hit_tolerance);
    switch (drag.mode) {
    case DragMode::Move: return platform::SurfaceCursor::SizeAll;
    case DragMode::EdgesByDelta: return resize_cursor(area_selection::resize_direction(drag.edges));
    default: return platform::SurfaceCursor::Cross;
    }
}

// The gesture remembers the area it started from in `start_area`, which `cancel` puts back.
void EarlySelectionState::begin_gesture(core::Point<std::int32_t> point) {
    gesture_ = area_selection::drag_from_handles(selection_area(), point, inputs_.hit_tolerance);
}

void EarlySelectionState::update_gesture(core::Point<std::int32_t> point) {
    if (!gesture_) return;
    const auto area = area_selection::drag_area(*gesture_, point, canvas());
    const bool usable = area.width > 0 && area.height > 0;
    // A new rectangle not opened yet is none; a resize onto its opposite edge keeps its last size.
    if (gesture_->mode == DragMode::New) {
        early_.selection = usable ? std::optional(area_selection::pixel_rect_of(area)) : std::nullopt;
    } else if (usable) {
        early_.selection = area_selection::pixel_rect_of(area);
    }
}

// The release point is applied before the gesture goes, so the rectangle ends there even when no
// move event reported that position. Without a gesture both steps do nothing.
void EarlySelectionState::end_gesture(core::Point<std::int32_t> point) {
    update_gesture(point);
    gesture_.reset();
}

std::vector<NativeInputEvent> EarlySelectionState::take_replay() {
    // The flag is set just before its press is pushed and cleared whenever the queue is emptied,
    // so `back()` has an element here. The added record takes its bounds and time from the last
    // queued event.
    if (std::exchange(queued_press_held_, false)) {
        NativeInputEvent lost;
        lost.message = message::kCaptureChanged;
        lost.bounds = handover_queue_.back().bounds;
        lost.received_qpc = handover_queue_.back().received_qpc;
        handover_queue_.push_back(std::move(lost));
    }
    std::vector<NativeInputEvent> out = std::move(pending_replay_);
    // A moved-from vector has no promised content, so it is cleared to make a second call return
    // nothing old.
    pending_replay_.clear();
    out.insert(out.end(), std::make_move_iterator(handover_queue_.begin()), std::make_move_iterator(handover_queue_.end()));
    handover_queue_.clear();
    return out;
}

core::Result<void> EarlySelectionState::queue_key(NativeInputEvent event) {
    // Repeats are dropped so that a held key cannot fill the queue. Ctrl+A repeats are kept.
    if (is_key_down(event) && is_key_repeat(event) && !is_ctrl_a(event)) return core::ok();
    // Key-ups, modifiers and taken-over keys count as well, so the limit of 32 is reached by 16
    // full strokes. The second limit covers keys, wheel turns and moves together.
    const std::size_t keys = static_cast<std::size_t>(std::count_if(pending_replay_.begin(), pending_replay_.end(),
                                                                    [](const NativeInputEvent& e) { return is_key_message(e.message); }));
    if (keys >= kMaxQueuedKeys || pending_replay_.size() >= kMaxReplay) {
        return core::Error::internal("快速首屏按键队列已满，需要切换到完整界面");
    }
    // Copied for the snapshot before the event is moved away on the next line.
    early_.queued_keys.push_back({event.wparam, event.message, event.lparam});
    pending_replay_.push_back(std::move(event));
    return core::ok();
}

core::Result<void> EarlySelectionState::queue_pointer_move(const NativeInputEvent& event) {
    const bool no_button = (event.wparam & (kMkLButton | kMkRButton | kMkMButton)) == 0;
    // A plain hover move is worth replaying only behind a waiting wheel turn, since it tells where
    // the pointer went afterwards. In the other cases the waiting wheel turns and moves are
    // dropped below.
    if (no_button && !early_.selection && event.buttons != 1) {
        const bool wheel_waiting = std::any_of(pending_replay_.begin(), pending_replay_.end(),
                                               [](const NativeInputEvent& e) { return e.pointer_wheel; });
        if (!wheel_waiting) return core::ok();
        // Merges only into the last entry, which keeps the order: wheel, move, move, wheel, move
        // is stored as wheel, move, wheel, move.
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
    // A target chosen with Ctrl+A ignores the wheel; it is not a selection that can grow.
    if (early_.chosen_target && !has_pending_key()) return core::ok();
    if (has_pending_key()) {
        if (pending_replay_.size() >= kMaxReplay) return core::Error::internal("快速首屏待重放输入队列已满");
        // Stored as it came, without the `pointer_wheel` mark, so it stays in line behind the key
        // that may change its effect.
        pending_replay_.push_back(event);
        return core::ok();
    }
    // The distance is the signed high word, so the narrowing to 16 bits matters: 0xFF88 becomes
    // -120 and not 65416.
    const std::int32_t delta = static_cast<std::int16_t>((event.wparam >> 16) & 0xFFFF);
    const bool vertical = event.message == message::kMouseWheel;
    const bool shift = event.modifiers.shift || (event.wparam & kMkShift) != 0;
    // A vertical wheel follows the line setting, or the character setting with Shift; a horizontal
    // one counts only with Shift. A setting of 0 means the wheel does nothing.
    const bool scrolls = vertical ? (shift ? event.wheel_chars != 0 : event.wheel_lines != 0) : (shift && event.wheel_chars != 0);
    const bool inside = point.x >= 0 && point.y >= 0 && point.x < static_cast<std::int32_t>(inputs_.width) &&
                        point.y < static_cast<std::int32_t>(inputs_.height);
    const bool buttons = (event.wparam & (kMkLButton | kMkRButton)) != 0;
    if (!early_.selection && !press_.held && !buttons && inside && !gesture_) {
        if (!scrolls) return core::ok();
        if (pending_replay_.size() >= kMaxReplay) return core::Error::internal("快速首屏待重放输入队列已满");
        NativeInputEvent queued = event;
        queued.pointer_wheel = true;
        // One notch is 120, so 240 becomes 2.0 on a vertical wheel. The horizontal sign is turned
        // round: 120 becomes -1.0.
        queued.wheel_steps = static_cast<float>(delta) / 120.0f * (vertical ? 1.0f : -1.0f);
        pending_replay_.push_back(std::move(queued));
        return core::ok();
    }
    // The division cuts toward zero and the rest is not carried over: 180 asks for one step, -240
    // for minus two and 60 for none.
    if (scrolls && early_.selection && !gesture_ && inside) {
        // Whole notches grow (away from the user) or shrink the selection by one pixel each.
        if (auto grown = area_selection::grow_area(*selection_area(), delta / 120, canvas())) {
            early_.selection = area_selection::pixel_rect_of(*grown);
        }
    }
    return core::ok();
}

void EarlySelectionState::press(const NativeInputEvent& event, core::Point<std::int32_t> point, EventOutcome& outcome) {
    drop_pointer_dependent();
    // Filled by position, in the order of the fields of `Press`: held, x, y, on_target,
    // drag_started, click_armed, moved. Reordering the struct changes what this sets.
    press_ = Press{true, point.x, point.y, false, false, true, false};
    early_.press = {true, point.x, point.y};
    // The reach around a chosen target grows with the display scale: 7 pixels at 1.0, 10.5 at 1.5.
    const double margin = 7.0 * static_cast<double>(inputs_.scale);
    if (early_.chosen_target && near_rect(*early_.chosen_target, point.x, point.y, margin)) {
        // No gesture starts yet: a release nearby accepts the target as the selection, while a
        // longer drag gives it up and starts a gesture in `move` or `release`.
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
            // Widened to 64 bits so that the difference of two far-apart coordinates cannot
            // overflow.
            return std::abs(std::int64_t{x} - press_.x) > kClickSlop || std::abs(std::int64_t{y} - press_.y) > kClickSlop;
        };
        const auto& box = event.move_box;
        // Tests the corners of the event's box and not just its last point. For a press at (100,
        // 100), a box from (99, 100) to (103, 101) sets `moved`, since 103 - 100 is more than 2.
        // The flag then stays set for the rest of the press, even if the pointer comes back.
        if (far(box.min_x, box.min_y) || far(box.max_x, box.max_y) || far(box.min_x, box.max_y) || far(box.max_x, box.min_y)) {
            press_.moved = true;
        }
    }
    if (press_.on_target && !press_.drag_started) {
        // The event's own press record is used only when it began at this press's point; otherwise
        // the clamped point is measured.
        const bool own_press = event.press.tracked && event.press.press_x == press_.x && event.press.press_y == press_.y;
        const std::int32_t px = own_press ? event.press.current_x : point.x;
        const std::int32_t py = own_press ? event.press.current_y : point.y;
        if (!moved_past_drag_threshold(press_.x, press_.y, px, py, inputs_.scale)) return;
        press_.drag_started = true;
        press_.on_target = false;
        early_.chosen_target.reset();
        // Starts at the press point and not where the threshold was passed, so the distance
        // already covered is part of the drag.
        begin_gesture({press_.x, press_.y});
    }
    // A new rectangle starts only once the pointer left the click slop, so a click stays a click.
    if (creating() && !press_.moved) return;
    // Moving or resizing has no slop: the earliest move event sets this, and the release is then
    // no longer a click.
    if (gesture_.has_value()) press_.drag_started = true;
    update_gesture(point);
}

void EarlySelectionState::release(core::Point<std::int32_t> point, EventOutcome& outcome) {
    // The distance is measured again at the release, because the button can come up at a place no
    // move event reported.
    const bool click = press_.click_armed && !press_.moved && std::abs(std::int64_t{point.x} - press_.x) <= kClickSlop &&
                       std::abs(std::int64_t{point.y} - press_.y) <= kClickSlop && !press_.drag_started;
    bool skip_window_click = false;
    if (press_.on_target && !press_.drag_started) {
        // Inside the threshold the target becomes the selection. Beyond it no move event had
        // started the drag, so the gesture begins here at the press point and `end_gesture` below
        // runs it to the release point.
        if (!moved_past_drag_threshold(press_.x, press_.y, point.x, point.y, inputs_.scale)) {
            early_.selection = early_.chosen_target;
            skip_window_click = true;
        } else {
            begin_gesture({press_.x, press_.y});
        }
        early_.chosen_target.reset();
    }
    if (creating() && click) {
        gesture_.reset();  // a click makes no rectangle
    } else {
        end_gesture(point);
    }
    // A click selects the window under it only when there is no selection. A click outside an
    // existing rectangle leaves that rectangle alone, as its new gesture was dropped before it
    // changed anything.
    if (click && !skip_window_click && !early_.selection) early_.selection = window_at(point);
    if (!early_.selection) {
        if (const auto screen = area_selection::screen_at(inputs_.screens, point)) early_.screen_index = *screen;
    }
    press_ = Press{};
    early_.press = {};
    outcome.release_pointer = true;
}

void EarlySelectionState::select_all(NativeInputEvent& event, EventOutcome& outcome) {
    // On refusal the event stays unmarked, and the caller queues it for the capture window to act
    // on.
    if (early_.cancelled || gesture_.has_value() || has_pending_key() || inputs_.screens.empty()) return;
    // Read before both are cleared below, because the choice between one screen and the whole
    // canvas takes it into account.
    const auto current = early_.chosen_target ? early_.chosen_target : early_.selection;
    const auto target = area_selection::screen_or_whole_canvas(inputs_.screens, canvas(), early_.pointer, current);
    drop_pointer_dependent();
    press_ = Press{};
    early_.press = {};
    gesture_.reset();
    // A selection and a chosen target are not kept together: setting one clears the other.
    early_.selection.reset();
    early_.chosen_target = target;
    early_.hover_target = target;
    // Stays set until A comes up or focus is lost. Meanwhile A, which is also a nudge key, must
    // not move the pointer.
    select_all_latched_ = true;
    // The event is still queued with this mark, and `has_pending_key` skips it, so a further
    // Ctrl+A is not blocked by this one.
    event.taken_over = true;  // the first surface carried the Ctrl+A out
    outcome.release_pointer = true;
    outcome.repaint = true;
}

// Takes one step back and returns true only when the surface ends. The right button gives up a
// chosen target, then a running gesture, then the selection, and ends when none is left. Esc stops
// only for a running press or gesture; with a finished selection it ends at once.
bool EarlySelectionState::cancel(bool right_button, EventOutcome& outcome) {
    drop_pointer_dependent();
    const bool had_target = early_.chosen_target.has_value();
    early_.hover_target.reset();
    early_.chosen_target.reset();
    // Read before the gesture and the press are reset, since the result decides below whether the
    // surface goes on.
    const bool gesture_ended = gesture_.has_value() || press_.held;
    // The rectangle goes back to where the gesture began; a new one had replaced nothing.
    if (gesture_) {
        const auto start = gesture_->start_area;
        early_.selection = start ? std::optional(area_selection::pixel_rect_of(*start)) : std::nullopt;
    }
    gesture_.reset();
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

// Records what the middle button would finish, preferring the selection, then the chosen target,
// then the hovered window. The rectangle is copied, so `handle` discards the action when the
// selection changes later.
bool EarlySelectionState::arm_middle(const NativeInputEvent& event, core::Point<std::int32_t> point) {
    const bool busy = press_.held || (event.wparam & (kMkLButton | kMkRButton)) != 0 || has_pending_key() || gesture_.has_value();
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

// On false the caller treats the event as an ordinary press. On true no press begins, so the
// button-up that follows finds `press_.held` false and is ignored. Typically one click selects a
// window and the second, inside it, arrives here.
bool EarlySelectionState::arm_double_click(const NativeInputEvent& event, core::Point<std::int32_t> point) {
    const auto& m = event.modifiers;
    const bool plain = !m.control && !m.alt && !m.shift && !m.platform && (event.wparam & (kMkShift | kMkControl)) == 0;
    if (!plain || !early_.selection || !area_selection::contains(*early_.selection, point) || has_pending_key()) return false;
    early_.early_action = {EarlyAction::Kind::SelectionAction, *early_.selection, point, 1};
    return true;
}

// Enter on a window and the key gestures Shift+C and R: recorded for the capture window, and the
// key marked as taken over so its replay does not act a second time.
void EarlySelectionState::arm_key(NativeInputEvent& event) {
    using Kind = EarlyAction::Kind;
    const auto vk = virtual_key(event);
    const bool busy = press_.held || has_pending_key() || gesture_.has_value();
    const auto target = early_.chosen_target ? early_.chosen_target : early_.hover_target;
    if (is_plain_enter(event)) {
        early_.early_action = {};
        // With a selection present Enter is not taken over; it goes to the queue like other keys.
        if (busy || early_.selection || !target) return;
        early_.early_action = {Kind::Confirm, *target, early_.pointer, 1};
        event.taken_over = true;
    } else {
        // Marked on a copy, so the real event stays unmarked if no action can be recorded and is
        // then replayed as a normal key.
        NativeInputEvent probe = event;
        mark_key_gesture(probe);
        if (!probe.taken_over || (vk != kVkC && vk != kVkR)) return;
        early_.early_action = {};
        const auto rect = early_.selection ? early_.selection : target;
        if (busy || !rect) return;
        // R with a selection gives 3; R on a window or target, and Shift+C in either case, give 2.
        const auto variant = static_cast<std::uint8_t>(vk == kVkR && early_.selection ? 3 : 2);
        early_.early_action = {Kind::KeyGesture, *rect, early_.pointer, variant};
        event.taken_over = true;
    }
    // The refusals above have returned by now, so only keys that were really taken over are
    // listed.
    held_taken_over_.push_back(vk);
}

// Keeps the rest of a taken-over stroke out of the queue: its repeats and its key-up, which also
// ends the entry. A fresh key-down is let through and handled as new.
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
    // Copies from before the event, compared afterwards to decide on a repaint and on whether a
    // recorded action still fits.
    const auto before_selection = early_.selection;
    const auto before_hover = early_.hover_target;
    // Must come before the handlers, which may move the event into a queue. It runs on both sides
    // of the answer so that the record of held keys has no gap, and the copy below passes that
    // record on in the snapshot.
    const auto nudge = native_nudge_message(nudge_keys_, event, !select_all_latched_);
    early_.nudge_keys = nudge_keys_;
    // Read now because the handler may end the press.
    const bool pressed = press_.held;
    auto outcome = handed_over_ ? handle_after_answer(event) : handle_before_answer(event);
    if (!outcome) return outcome;
    if (nudge) {
        outcome->nudge = nudge;
        // After the answer `press_` is empty, so a button held down is known only from the queued
        // press.
        outcome->nudge_pressed = pressed || queued_press_held_;
    }
    if (!handed_over_) {
        // A recorded action carries the old rectangle and must not outlive it.
        if (early_.selection != before_selection) early_.early_action = {};
        recompute_hover();
        if (early_.selection != before_selection || early_.hover_target != before_hover) outcome->repaint = true;
        outcome->cursor = cursor_at(early_.pointer);
    }
    early_.dragging = press_.held || gesture_.has_value();
    return outcome;
}

core::Result<EventOutcome> EarlySelectionState::handle_before_answer(NativeInputEvent& event) {
    EventOutcome outcome;
    const auto id = event.message;
    // Tested ahead of the nudge and queue rules: the key-up belongs to a Ctrl+A acted on here, so
    // it is queued as taken over and does not count as a pending key.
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
    // The range test relies on the left, right and middle button messages having consecutive
    // numbers.
    const bool client_point = id == message::kMouseMove || (id >= message::kLButtonDown && id <= message::kMButtonDblClk);
    core::Point<std::int32_t> point = early_.pointer;
    if (client_point) {
        point = clamp_point(lparam_x(event.lparam), lparam_y(event.lparam));
        early_.pointer = point;
        pointer_known_ = true;
    } else if (id == message::kMouseWheel || id == message::kMouseHWheel) {
        // Wheel messages carry screen coordinates, unlike the other pointer messages, hence the
        // step through the surface's bounds. `point` stays unclamped so that `handle_wheel` can
        // tell a turn outside the canvas; only the stored pointer is clamped.
        point = {saturating_offset(lparam_x(event.lparam), event.bounds.x), saturating_offset(lparam_y(event.lparam), event.bounds.y)};
        early_.pointer = clamp_point(point.x, point.y);
        pointer_known_ = true;
    }
    const bool nudge_key = is_plain_nudge_key(event);
    // Input after which a recorded finishing action no longer holds. Moves, nudges, modifiers and
    // the left button-up leave it in place, and so do keys in `held_taken_over_`, whose repeats
    // would otherwise wipe out the action they had just recorded. Middle and double clicks clear
    // it in their own cases below.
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
        // Losing the capture ends the press without a release: no click is judged, and the
        // selection keeps the size of its last update.
        if (press_.held) {
            gesture_.reset();
            press_ = Press{};
            early_.press = {};
        }
        return outcome;
    case message::kClose:
        early_.cancelled = true;
        outcome.done = true;
        return outcome;
    case message::kKillFocus:
        // The key-up of A may now go to another window, and a latch left set would keep the nudge
        // keys off.
        select_all_latched_ = false;
        return outcome;
    default: break;
    }
    if (!is_key_message(id)) return outcome;
    if (virtual_key(event) == kVkEscape) {
        // Repeats are ignored, or holding Esc to stop a drag would go on to end the surface.
        // Neither the key-down nor the key-up is queued.
        if (is_key_down(event) && !is_key_repeat(event)) outcome.done = cancel(false, outcome);
        return outcome;
    }
    if (swallow_taken_over_key(event)) return outcome;
    // The nudge moves the real pointer (`handle` took its step); nothing is queued for it.
    if (nudge_key && !select_all_latched_) return outcome;
    // This and `arm_key` run before queueing, because they mark the event as taken over and the
    // queued event has to carry that mark.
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
    // The right button ends the surface only with nothing to give up; otherwise it is queued, and
    // the capture window decides.
    if ((id == message::kRButtonDown && !early_.selection && !early_.chosen_target) || id == message::kClose ||
        (is_key_down(event) && virtual_key(event) == kVkEscape) || (is_key_down(event) && virtual_key(event) == kVkF4 && event.modifiers.alt)) {
        early_.cancelled = true;
        outcome.done = true;
        return outcome;
    }
    const bool replayable = is_pointer_message(id) || is_key_message(id) || id == message::kCaptureChanged;
    if (!replayable) return outcome;
    // Merging consecutive moves keeps a long drag from using up the 128 places, and needs no free
    // place, so it comes before the limit.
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

// Asking again after the answer returns the snapshot once more. An empty optional means "not yet",
// and a placement mismatch is reported only once the surface is idle.
core::Result<std::optional<EarlySelection>> EarlySelectionState::answer_handover(bool placement_matches, bool input_waiting) {
    if (handed_over_) return std::optional(early_);
    if (press_.held || gesture_.has_value() || input_waiting) return std::optional<EarlySelection>{};
    if (!placement_matches) return core::Error::internal("完整截图窗口与快速首屏的物理坐标不一致");
    // From here `handle` sends events to the other queue, and hover and cursor are no longer
    // worked out.
    handed_over_ = true;
    press_ = Press{};
    early_.press = {};
    early_.dragging = false;
    return std::optional(early_);
}

}  // namespace brivanta::capture
