/*
 * Tracks each input that is down in held_ and compares that set with the bindings on every press
 * and wheel event. A press first tries to complete a binding, then to extend a possible prefix,
 * and otherwise ends the attempt. An attempt ends in commit, which drops the hidden events because
 * a binding fired, or in flush, which moves them to the outcome for replay. A release settles its
 * input by the state the press was given. The recorder works apart from this and builds a binding
 * out of the events it is fed.
 */
#include "kestrelwire/core/matcher.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace kestrelwire {
namespace {

constexpr std::int64_t kNotch = 120;
// Notches above this cap are not lost: they stay in the remainder and count towards the next
// matching event.
constexpr std::int64_t kMaxNotchesPerEvent = 64;

bool in_list(const std::vector<TriggerButton>& list, const TriggerButton& button) {
    return std::find(list.begin(), list.end(), button) != list.end();
}

}  // namespace

// A zero delta would read as down or left, so on_wheel and feed return before calling this with
// one.
WheelDirection wheel_direction(bool horizontal, std::int32_t delta) {
    if (horizontal) return delta > 0 ? WheelDirection::right : WheelDirection::left;
    return delta > 0 ? WheelDirection::up : WheelDirection::down;
}

std::variant<TriggerMatcher, TriggerBindingError> TriggerMatcher::create(std::vector<TriggerBinding> bindings) {
    auto valid = validate_trigger_bindings(std::move(bindings));
    if (auto* error = std::get_if<TriggerBindingError>(&valid)) return *error;
    return TriggerMatcher(std::get<std::vector<TriggerBinding>>(std::move(valid)));
}

std::optional<TriggerBindingError> TriggerMatcher::set_bindings(std::vector<TriggerBinding> bindings) {
    auto valid = validate_trigger_bindings(std::move(bindings));
    if (auto* error = std::get_if<TriggerBindingError>(&valid)) return *error;
    // Hidden events and partial notches were collected for the old bindings. Remainders are kept
    // per direction, so without the reset they would count towards a new binding.
    reset();
    bindings_ = std::get<std::vector<TriggerBinding>>(std::move(valid));
    return std::nullopt;
}

void TriggerMatcher::set_enabled(bool enabled) {
    // Setting the same value again must not break a chord in progress.
    if (enabled == enabled_) return;
    reset();
    enabled_ = enabled;
}

void TriggerMatcher::reset() {
    pending_.clear();
    clear_wheel();
    for (auto& [button, state] : held_) {
        // A passed_through input keeps its state, because the system saw its press and must also
        // see its release.
        if (state == HeldState::pending || state == HeldState::consumed) state = HeldState::suppressed;
    }
}

bool TriggerMatcher::held_set_matches(const TriggerBinding& binding) const {
    // Keys of held_ are unique, so equal size plus membership means equal sets. Press order does
    // not matter, and one extra input down prevents the match.
    if (held_.size() != binding.held.size()) return false;
    for (const auto& [button, state] : held_) {
        if (state != HeldState::pending && state != HeldState::consumed) return false;
        if (!in_list(binding.held, button)) return false;
    }
    return true;
}

void TriggerMatcher::commit() {
    pending_.clear();
    for (auto& [button, state] : held_) {
        // Consumed inputs still satisfy held_set_matches, so with Ctrl kept down, Ctrl+K fires
        // again on each new press of K.
        if (state == HeldState::pending) state = HeldState::consumed;
    }
}

void TriggerMatcher::flush(MatchOutcome& outcome) {
    clear_wheel();
    for (auto& [button, state] : held_) {
        // From here on the replayed press counts as seen, so the later release is let through as
        // well.
        if (state == HeldState::pending) state = HeldState::passed_through;
    }
    outcome.replay.insert(outcome.replay.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

MatchOutcome TriggerMatcher::match(const InputEvent& event) {
    switch (event.type) {
        case InputEvent::Type::press: return on_press(event.button);
        case InputEvent::Type::release: return on_release(event.button);
        case InputEvent::Type::wheel: break;
    }
    return on_wheel(event);
}

MatchOutcome TriggerMatcher::on_press(const TriggerButton& button) {
    MatchOutcome outcome;
    // A repeat shares the fate of the first press and fires nothing.
    if (auto found = held_.find(button); found != held_.end()) {
        // Auto-repeat, or a second press without release.
        outcome.swallow = found->second != HeldState::passed_through;
        return outcome;
    }
    if (!enabled_) {
        // Recorded even while disabled, so that after enabling, this input still blocks chords
        // until it is released.
        held_.emplace(button, HeldState::passed_through);
        return outcome;
    }
    for (const auto& binding : bindings_) {
        const auto* terminal = std::get_if<TriggerButton>(&binding.terminal);
        if (terminal && *terminal == button && held_set_matches(binding)) {
            commit();
            held_.emplace(button, HeldState::consumed);
            outcome.fired.push_back(binding.id);
            outcome.swallow = true;
            return outcome;
        }
    }
    // Such an input can never be part of a matching set, so hiding further presses would be
    // pointless.
    const bool blocked = std::any_of(held_.begin(), held_.end(), [](const auto& entry) {
        return entry.second == HeldState::passed_through || entry.second == HeldState::suppressed;
    });
    if (!blocked) {
        for (const auto& binding : bindings_) {
            if (!in_list(binding.held, button)) continue;
            const bool covers = std::all_of(held_.begin(), held_.end(),
                                            [&](const auto& entry) { return in_list(binding.held, entry.first); });
            if (!covers) continue;
            // The set of held inputs changes here, and a partial notch must not carry over to
            // another chord.
            clear_wheel();
            held_.emplace(button, HeldState::pending);
            pending_.push_back(InputEvent::press(button));
            outcome.swallow = true;
            return outcome;
        }
    }
    // With Ctrl pending and an unbound X pressed, replay holds the Ctrl press while X itself is
    // not swallowed.
    flush(outcome);
    held_.emplace(button, HeldState::passed_through);
    return outcome;
}

MatchOutcome TriggerMatcher::on_release(const TriggerButton& button) {
    MatchOutcome outcome;
    const auto found = held_.find(button);
    if (found == held_.end()) return outcome;
    const HeldState state = found->second;
    held_.erase(found);
    clear_wheel();
    switch (state) {
        case HeldState::pending:
            // With Ctrl and then Shift pending, releasing Ctrl replays Ctrl down, Shift down, Ctrl
            // up. The real release is swallowed because its copy has to follow the replayed
            // presses.
            flush(outcome);
            outcome.replay.push_back(InputEvent::release(button));
            outcome.swallow = true;
            break;
        case HeldState::consumed:
            // Inputs pressed after the chord fired may still be pending and are handed back here.
            flush(outcome);
            outcome.swallow = true;
            break;
        case HeldState::passed_through: break;
        case HeldState::suppressed: outcome.swallow = true; break;
    }
    return outcome;
}

MatchOutcome TriggerMatcher::on_wheel(const InputEvent& event) {
    MatchOutcome outcome;
    if (event.delta == 0 || !enabled_) return outcome;
    const WheelDirection direction = wheel_direction(event.horizontal, event.delta);
    for (const auto& binding : bindings_) {
        const auto* terminal = std::get_if<WheelDirection>(&binding.terminal);
        if (!terminal || *terminal != direction || !held_set_matches(binding)) continue;
        auto& remainder = wheel_remainder_[static_cast<std::size_t>(direction)];
        // Widened first, since the absolute value of the smallest 32-bit integer does not fit in
        // 32 bits.
        const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(event.delta));
        const std::int64_t accumulated = remainder > std::numeric_limits<std::int64_t>::max() - magnitude
                                             ? std::numeric_limits<std::int64_t>::max()
                                             : remainder + magnitude;
        // Two events of 80 give 0 notches with remainder 80, then 160, which is 1 notch with
        // remainder 40.
        const std::int64_t notches = std::min(accumulated / kNotch, kMaxNotchesPerEvent);
        remainder = accumulated - notches * kNotch;
        if (accumulated >= kNotch) {
            commit();
        } else if (std::any_of(held_.begin(), held_.end(),
                               [](const auto& entry) { return entry.second == HeldState::pending; })) {
            // Less than a notch so far: the event waits behind the hidden presses, so a later
            // flush replays it in order.
            pending_.push_back(event);
        }
        // The id is repeated once per notch, so a delta of 240 with no remainder fires twice.
        outcome.fired.assign(static_cast<std::size_t>(notches), binding.id);
        outcome.swallow = true;
        return outcome;
    }
    flush(outcome);
    return outcome;
}

std::optional<TriggerBinding> ChordRecorder::feed(const InputEvent& event) {
    if (finished_) return std::nullopt;
    switch (event.type) {
        case InputEvent::Type::press: {
            // Auto-repeat of a held input must not make it the terminal.
            if (!pressed_.insert(event.button).second) return std::nullopt;
            TriggerBinding binding{{}, 0, event.button};
            for (const auto& button : pressed_) {
                if (button != event.button) binding.held.push_back(button);
            }
            // Each new press replaces the candidate: Ctrl, A down, A up, B down, then all up
            // records Ctrl+B.
            candidate_ = std::move(binding);
            return std::nullopt;
        }
        case InputEvent::Type::release:
            // The release of an input whose press was not fed here cannot finish the recording.
            if (pressed_.erase(event.button) == 1 && pressed_.empty()) {
                finished_ = true;
                return candidate_;
            }
            return std::nullopt;
        case InputEvent::Type::wheel: break;
    }
    if (event.delta == 0) return std::nullopt;
    // A wheel notch finishes at once, with the inputs still down as its prefix.
    finished_ = true;
    return TriggerBinding{{pressed_.begin(), pressed_.end()}, 0, wheel_direction(event.horizontal, event.delta)};
}

}  // namespace kestrelwire
