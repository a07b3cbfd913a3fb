#pragma once

#include <cstdint>

#include "core/error.hpp"

namespace brivanta::capture {

// The mode of one capture run: a plain capture (also a standby request) or one of the self-tests
// that drive a capture.
enum class CaptureRunMode : std::uint8_t {
    Normal = 0,
    Smoke = 1,
    VectorAaSmoke = 2,
    RotationSmoke = 3,
    StartupProbe = 4,
    StartupSurfaceSmoke = 5,
    SelectionFinishSmoke = 6,
    CustomizationSmoke = 7,
    SpotlightSmoke = 8,
    RadiusHandleSmoke = 9,
    ParameterSmoke = 10,
};

// The detail that marks a `StandbyCancelled` error: the standby capture was stopped by its own
// instance. Callers tell it by this mark, never by its text, and never record it as a failure.
inline constexpr int kStandbyCancelledDetail = 0x5354;  // "ST"

core::Error standby_cancelled();
bool is_standby_cancelled(const core::Error& error);

// `StandbyCancelled` when `stopped`, else an error with the text (how a stopped freeze reports).
core::Error standby_error_or_cancelled(bool stopped, std::string text);

}  // namespace brivanta::capture
