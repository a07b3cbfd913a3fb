#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "pin/workspace/wire_pin.hpp"

namespace brivanta::pin {

// The state file of a closed pin: the window and image state and the client area's origin.
struct ClosedPinState {
    WireState state;
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ClosedPinState&, const ClosedPinState&) = default;
};

// "key=value" lines in a fixed order, each ended by a line feed; floats in their shortest fixed
// form ("1", "0.75", "0.0001"), never with an exponent.
std::string format_closed_pin_state(const ClosedPinState& state);

// Reads the lines leniently (later duplicates win, unknown keys and lines without "=" skipped)
// and then brings the values into range: zooms clamped to 0.0001..8, opacity raised to 26,
// turns modulo 4, brightness clamped to -100..100.
core::Result<ClosedPinState> parse_closed_pin_state(std::string_view text);

// The value of the last line with the key, if any.
std::optional<std::string_view> closed_pin_state_value(std::string_view text, std::string_view key);

// The strict check of the six adjustment lines of a record with a processing history: each
// given once, in range, and equal to the parsed state (values the lenient read clamped fail).
core::Result<void> check_original_adjustment_lines(std::string_view text, const WireAdjustments& parsed);

}  // namespace brivanta::pin
