/*
 * Runs hover and click behaviour of the flyouts as a state machine over a FlyoutState the host
 * owns. Enter and leave calls may return a timer, which the host starts and reports to
 * flyout_timer_fired with its generation; hover opening and closing happen there, while chevron
 * clicks and close_flyout act at once.
 */
#include "toolbar/flyout_hover.hpp"

namespace brivanta::toolbar {
namespace {

// Raising the counter first outdates every earlier timer: once 5 is handed out, the timer holding
// 4 is ignored.
FlyoutTimer schedule(FlyoutState& state, int delay_ms) { return {++state.generation, delay_ms}; }

std::optional<FlyoutTimer> schedule_close(FlyoutState& state) {
    if (state.open == kNoFlyout || state.pinned) return std::nullopt;
    // This timer replaces the one that would have opened a pending group, so it keeps that shorter
    // delay.
    return schedule(state, state.pending == kNoFlyout ? 120 : 60);
}

}  // namespace

void flyout_chevron_click(FlyoutState& state, std::uint8_t group) {
    state.pending = kNoFlyout;
    ++state.generation;
    // A flyout opened by hovering is not pinned yet, so the first click pins it and the second
    // closes it.
    if (state.open == group && state.pinned) {
        state.open = kNoFlyout;
        state.pinned = false;
    } else {
        state.open = group;
        state.pinned = true;
    }
}

std::optional<FlyoutTimer> flyout_button_enter(FlyoutState& state, std::uint8_t group, bool may_open) {
    state.hovered = group;
    if (state.open == group || !may_open || (state.open != kNoFlyout && state.pinned)) return std::nullopt;
    state.pending = group;
    return schedule(state, 60);
}

std::optional<FlyoutTimer> flyout_button_leave(FlyoutState& state, std::uint8_t group) {
    // A late leave from the old button must not clear the hover already set by the new one.
    if (state.hovered == group) state.hovered = kNoFlyout;
    if (state.pending == group) state.pending = kNoFlyout;
    return schedule_close(state);
}

void flyout_panel_enter(FlyoutState& state) { state.pointer_inside = true; }

std::optional<FlyoutTimer> flyout_panel_leave(FlyoutState& state) {
    state.pointer_inside = false;
    return schedule_close(state);
}

void flyout_timer_fired(FlyoutState& state, std::uint64_t generation) {
    if (generation != state.generation) return;
    const auto pending = state.pending;
    state.pending = kNoFlyout;
    // Opens only if the pointer is still on the button that asked for it.
    if (pending != kNoFlyout && pending == state.hovered) {
        state.open = pending;
        state.pinned = false;
        state.pointer_inside = false;
    } else if (state.open != kNoFlyout && !state.pinned && state.open != state.hovered && !state.pointer_inside) {
        state.open = kNoFlyout;
    }
}

void close_flyout(FlyoutState& state) {
    state.open = kNoFlyout;
    state.pending = kNoFlyout;
    state.pinned = false;
    state.pointer_inside = false;
    ++state.generation;
}

}  // namespace brivanta::toolbar
