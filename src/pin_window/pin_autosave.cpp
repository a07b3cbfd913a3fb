/*
 * Compares content snapshots against the last saved one, using a clock value the caller passes in,
 * to choose when to save. The tracker carries the timers from call to call, and the decision then
 * gates the window-state check.
 */
#include "pin_window/pin_autosave.hpp"

namespace brivanta::pin_window {

AutosaveDecision decide_pin_autosave(AutosaveTracker& tracker, const PinPresentationSnapshot& current,
                                     const std::optional<PinPresentationSnapshot>& last_saved,
                                     AutosaveClock::time_point now) {
    if (last_saved && *last_saved == current) {
        tracker.observed = current;
        tracker.last_change.reset();
        tracker.first_pending.reset();
        return AutosaveDecision::clean;
    }
    if (!tracker.observed || *tracker.observed != current) {
        tracker.observed = current;
        tracker.last_change = now;
    }
    if (!tracker.last_change) tracker.last_change = now;
    // Later changes move last_change only, so edits every 500 ms never count as quiet, yet the
    // save becomes overdue 3 s after the first of them.
    if (!tracker.first_pending) tracker.first_pending = tracker.last_change;
    if (!last_saved) return AutosaveDecision::never_saved;
    if (now - *tracker.last_change >= kAutosaveQuiet) return AutosaveDecision::quiet;
    if (now - *tracker.first_pending >= kAutosaveOverdue) return AutosaveDecision::overdue;
    return AutosaveDecision::wait;
}

bool pin_window_state_changed(AutosaveDecision decision, const std::optional<PinSavedWindowState>& last_saved,
                              const PinSavedWindowState& current) {
    if (decision != AutosaveDecision::clean) return false;
    return !last_saved || *last_saved != current;
}

} // namespace brivanta::pin_window
