#include "capture_view/capture_nudge.hpp"

#include <variant>

namespace brivanta::capture_view {

namespace {

using capture::NudgeKey;

bool modifier_held(const ui::Modifiers& m) { return m.control || m.alt || m.platform || m.function; }

NudgeKey nudge_key_of(const ui::KeyDownEvent& key) {
    const auto& m = key.modifiers;
    return {key.key, m.control, m.alt, m.shift, m.platform, m.function, key.is_repeat};
}

bool is_arrow(std::string_view key) { return key == "left" || key == "right" || key == "up" || key == "down"; }

// Nudging needs a plain capture that has the session and nothing else under way: no job, no
// hand-over, no popup, no toolbar drag, no text being typed or composed.
bool nudge_predicates_hold(const CaptureView& view) {
    const bool busy = view.jobs.saving() || view.jobs.recognising() || view.jobs.handing_over() || view.jobs.refresh() ||
                      view.popup.is_open() || view.input_holds.toolbar_dragged() || view.editing.editor().text_edit ||
                      view.input_holds.composing();
    return is_plain_desktop_capture(view) && view.session.activated() && view.session.lock() &&
           view.session.lock()->still_held() && !busy;
}

// An area press whose pointer drags the area's new corner or an edge (a move of the whole area
// follows the pointer's offset, which a nudge would only jolt).
bool area_drag(const CaptureView& view) {
    const auto* drag = std::get_if<annotation::AreaDragGesture>(&view.editing.editor().gesture);
    return view.pointer_press.active() && drag && drag->mode != annotation::AreaDragMode::Move;
}

// A press on the highlighted target that has not turned into a drag yet: a nudge carries it past
// the drag threshold as a real move would.
bool anchored_press(const CaptureView& view) {
    const auto* hold = view.pointer_press.target_hold();
    return hold && !hold->handed_to_editor() &&
           std::holds_alternative<std::monostate>(view.editing.editor().gesture);
}

bool free_pointer(const CaptureView& view) {
    return !view.pointer_press.active() && !selection_rect(view) && std::holds_alternative<std::monostate>(view.editing.editor().gesture);
}

// The canvas on the desktop, in global pixels.
core::DesktopRect canvas_screen_rect(const CaptureView& view) {
    return {view.frozen.desktop_origin().x, view.frozen.desktop_origin().y, canvas_width(view), canvas_height(view)};
}

// The pointer may be moved: no replayed nudge key is being dispatched (the surface moved the
// pointer for it), the window has the keyboard, and the buttons are as the nudge expects: during
// a drag the window's press holds the pointer with the primary button alone, else no button is
// down and nothing holds the pointer.
bool nudge_buttons_ready(const CaptureView& view, CaptureHost& host, bool during_drag) {
    if (view.replay.nudge_key() || !host.window_focused()) return false;
    const auto buttons = host.pointer_buttons();
    if (!buttons) return false;
    if (during_drag) {
        return host.holds_pointer_capture() && buttons->primary && !buttons->secondary && !buttons->middle &&
               !buttons->back && !buttons->forward;
    }
    return !host.holds_pointer_capture() && !buttons->any();
}

void report_failure(CaptureView& view, const core::Error& error) {
    set_status(view, {"鼠标微调失败：" + error.message().zh, "Pointer nudge failed: " + error.message().en});
}

struct NudgeMove {
    bool ended = false;  // refused or failed: the step state was reset
    core::Point<std::int32_t> before, after;
    std::optional<core::Point<std::int32_t>> target;
    bool valid = false;  // the buttons and the window were as the nudge expects
};

// Moves the system pointer by one step inside its screen, after checking the window and the
// buttons before and again right before the move.
NudgeMove move_pointer(CaptureView& view, core::Point<std::int32_t> step, bool during_drag, CaptureHost& host) {
    NudgeMove move;
    const auto end = [&view, &move] {
        view.nudge.step.reset();
        move.ended = true;
        return move;
    };
    const auto ready = [&] { return nudge_buttons_ready(view, host, during_drag); };
    if (!ready() || !host.window_covers(canvas_screen_rect(view))) return end();
    move.valid = true;
    const auto before = host.cursor_position();
    if (!before) {
        report_failure(view, before.error());
        return end();
    }
    move.before = move.after = *before;
    move.target = capture::nudge_target(nudge_screen_rect(view), *before, step.x, step.y);
    if (!move.target) return move;
    if (!ready()) return end();
    if (*move.target != *before) {
        if (auto moved = host.move_cursor(*move.target); !moved) {
            report_failure(view, moved.error());
            return end();
        }
    }
    if (const auto after = host.cursor_position()) move.after = *after;
    return move;
}

bool pending_matches(const CaptureView& view, const PendingNudge& pending) {
    return pending.image_stamp == view.frozen.source_stamp() && pending.screen == nudge_screen_rect(view) && pending.session &&
           pending.session == view.session.lock() && pending.session->still_held();
}

// After a nudge before any area exists: the keys held down with it and the record that a later
// press on the highlighted target finishes them with.
void track_held_keys(CaptureView& view, const ui::KeyDownEvent& key, std::uint8_t bit, const NudgeMove& move) {
    auto& nudge = view.nudge;
    const std::uint8_t judged = move.ended ? 2
                                           : capture::classify_nudge_move(nudge_screen_rect(view), move.before, move.after,
                                                                          move.target,
                                                                          capture::points_inside_rect(nudge_screen_rect(view),
                                                                                                      move.before, move.after),
                                                                          move.valid);
    if (judged != 2 && nudge.pending && !pending_matches(view, *nudge.pending)) nudge.drop_pending();
    if (modifier_held(key.modifiers)) {
        nudge.carried = 0;
    } else if (judged == 2) {
        nudge.carried &= static_cast<std::uint8_t>(~bit);
    } else if (!key.is_repeat) {
        nudge.carried |= bit;
    }
    if (nudge.carried != 0 && !nudge.pending) {
        if (view.session.lock() && view.session.lock()->still_held()) {
            nudge.pending = PendingNudge{view.frozen.source_stamp(), nudge_screen_rect(view), view.session.lock()};
        } else {
            nudge.carried = 0;
        }
    }
    if (nudge.carried == 0) {
        nudge.drop_pending();
    } else if (judged != 2) {
        nudge.armed = true;
    }
}

}  // namespace

core::DesktopRect nudge_screen_rect(const CaptureView& view) {
    const auto index = screen_index_at(view, view.pointer.position()).value_or(view.frozen.screen_index());
    const PixelRect screen = index < view.frozen.screens().size() ? view.frozen.screens()[index] : canvas_rect(view);
    return {view.frozen.desktop_origin().x + static_cast<std::int32_t>(screen.x),
            view.frozen.desktop_origin().y + static_cast<std::int32_t>(screen.y), screen.width, screen.height};
}

bool capture_view_nudge_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host) {
    const auto& m = key.modifiers;
    const bool modifier = modifier_held(m);
    const std::uint8_t bit = capture::nudge_key_bit(key.key);
    const bool predicates = nudge_predicates_hold(view);
    const bool dragging = area_drag(view) || anchored_press(view);
    auto& nudge = view.nudge;
    if (!key.is_repeat) {
        nudge.pressed &= static_cast<std::uint8_t>(~bit);
        nudge.repeat &= static_cast<std::uint8_t>(~bit);
    }
    // A nudge key replayed from the first surface already moved the pointer there.
    const bool suppressed = view.replay.nudge_key();
    if (!(predicates && dragging) || modifier || bit == 0) {
        // A plain arrow during an area drag belongs to the drag even when it cannot nudge.
        if (area_drag(view) && is_arrow(key.key) && !modifier && !m.shift) {
            nudge.step.reset();
            return true;
        }
        const bool free = predicates && free_pointer(view);
        const auto step = capture::nudge_step(nudge.step, nudge_key_of(key), free, suppressed);
        if (!step) {
            const bool wasd = bit != 0 && !is_arrow(key.key);
            return wasd && !modifier && is_plain_desktop_capture(view) && !selection_rect(view);
        }
        track_held_keys(view, key, bit, move_pointer(view, *step, false, host));
        return true;
    }
    // An auto-repeat counts only for a key whose press nudged here (or that was handed over).
    if (key.is_repeat && !(nudge.repeat & bit) && !(nudge.pressed & bit)) return true;
    const auto step = capture::nudge_step(nudge.step, nudge_key_of(key), true, suppressed);
    if (!step) {
        nudge.repeat |= static_cast<std::uint8_t>(nudge.pressed & bit);
        nudge.pressed &= static_cast<std::uint8_t>(~bit);
        return true;
    }
    nudge.pressed |= bit;
    nudge.repeat |= bit;
    (void)move_pointer(view, *step, true, host);
    return true;
}

void capture_view_nudge_key_up(CaptureView& view, const ui::KeyUpEvent& key) {
    auto& nudge = view.nudge;
    const std::uint8_t bit = capture::nudge_key_bit(key.key);
    const auto keep = static_cast<std::uint8_t>(~bit);
    nudge.pressed &= keep;
    nudge.repeat &= keep;
    nudge.carried &= keep;
    const bool possible = nudge_predicates_hold(view) && (area_drag(view) || anchored_press(view) || free_pointer(view));
    const bool suppressed = view.replay.nudge_key();
    const bool modifier = modifier_held(key.modifiers);
    if (!possible || suppressed || modifier || nudge.carried == 0) nudge.drop_pending();
    if (!(bit != 0 && !modifier && possible && !suppressed)) nudge.step.reset();
}

std::optional<PressNudge> take_press_nudge(CaptureView& view, const ui::MouseButton button, int click_count,
                                           const ui::Modifiers& modifiers, bool area_idle) {
    auto& nudge = view.nudge;
    if (button != ui::MouseButton::left) {
        nudge.drop_pending();
        return std::nullopt;
    }
    const auto record = std::move(nudge.pending);
    const PressNudge taken{record.value_or(PendingNudge{}), nudge.carried};
    const bool keep = record && nudge.armed && !view.replay.first_surface_press() && click_count == 1 &&
                      !view.replay.nudge_key() && !modifier_held(modifiers) && area_idle;
    nudge.end_interaction();
    if (!keep) return std::nullopt;
    return taken;
}

void finish_press_nudge(CaptureView& view, const PressNudge& nudge, const ui::Modifiers& modifiers) {
    if (modifier_held(modifiers) || !pending_matches(view, nudge.record)) return;
    view.nudge.pressed |= nudge.held;
    view.nudge.repeat |= nudge.held;
}

void restore_held_nudge_keys(CaptureView& view, const capture::NudgeStepState& step, std::uint8_t mask, std::uint8_t held) {
    const auto still = static_cast<std::uint8_t>(mask & held);
    if (still == 0) return;
    view.nudge.pressed |= still;
    view.nudge.repeat = still;
    view.nudge.step = step;
}

}  // namespace brivanta::capture_view
