#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "kestrelwire/core/bindings.hpp"

// The chord matcher: fed every key, button and wheel event of the system, it decides per event
// whether a binding fires, whether the event must be hidden from other programs because it may
// start a chord, and which hidden events must be handed back because the chord did not complete.
// It does no I/O and belongs to one thread.
namespace kestrelwire {

struct InputEvent {
    enum class Type : std::uint8_t { press, release, wheel };
    Type type = Type::press;
    TriggerButton button{};   // press and release
    bool horizontal = false;  // wheel
    std::int32_t delta = 0;   // wheel; one notch is 120, positive is up or right

    static InputEvent press(TriggerButton b) { return {Type::press, b, false, 0}; }
    static InputEvent release(TriggerButton b) { return {Type::release, b, false, 0}; }
    static InputEvent wheel(bool horizontal, std::int32_t delta) { return {Type::wheel, {}, horizontal, delta}; }
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The state of one input that is down, as far as the matcher is concerned.
enum class HeldState : std::uint8_t {
    pending,        // hidden; may still become part of a chord; its events wait for replay
    consumed,       // part of a chord that fired; stays hidden
    passed_through, // the system saw it
    suppressed,     // hidden and abandoned: never replayed, its release hidden too
};

struct MatchOutcome {
    std::vector<InputEvent> replay;  // to re-inject, in order, before anything else
    std::vector<std::uint64_t> fired;
    bool swallow = false;
};

class TriggerMatcher {
public:
    static std::variant<TriggerMatcher, TriggerBindingError> create(std::vector<TriggerBinding> bindings);

    // On failure the matcher is unchanged; on success it is reset, then the bindings replaced.
    std::optional<TriggerBindingError> set_bindings(std::vector<TriggerBinding> bindings);
    void set_enabled(bool enabled);
    // Drops pending events without replay and abandons every pending or consumed input; the
    // inputs stay in the held map, since they are still physically down.
    void reset();

    MatchOutcome match(const InputEvent& event);

    bool enabled() const { return enabled_; }
    const std::map<TriggerButton, HeldState>& held() const { return held_; }

private:
    explicit TriggerMatcher(std::vector<TriggerBinding> bindings) : bindings_(std::move(bindings)) {}

    MatchOutcome on_press(const TriggerButton& button);
    MatchOutcome on_release(const TriggerButton& button);
    MatchOutcome on_wheel(const InputEvent& event);
    bool held_set_matches(const TriggerBinding& binding) const;
    void commit();
    void flush(MatchOutcome& outcome);
    void clear_wheel() { wheel_remainder_.fill(0); }

    std::vector<TriggerBinding> bindings_;
    std::vector<InputEvent> pending_;
    std::map<TriggerButton, HeldState> held_;
    std::array<std::int64_t, 4> wheel_remainder_{};
    bool enabled_ = true;
};

inline MatchOutcome match_trigger_input(TriggerMatcher& matcher, const InputEvent& event) {
    return matcher.match(event);
}

// The direction of a wheel event: vertical up for a positive delta, else down; horizontal right
// for a positive delta, else left.
WheelDirection wheel_direction(bool horizontal, std::int32_t delta);

// Records one chord: the terminal is the last input that went down before everything was
// released (or a wheel notch), the prefix what was held with it. Limits are the caller's.
class ChordRecorder {
public:
    std::optional<TriggerBinding> feed(const InputEvent& event);
    bool finished() const { return finished_; }

private:
    std::set<TriggerButton> pressed_;
    std::optional<TriggerBinding> candidate_;
    bool finished_ = false;
};

}  // namespace kestrelwire
