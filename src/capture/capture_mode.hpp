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

// The detail that marks a job this build cannot do yet because a later part of the program is
// missing (the capture window): the entry says so and exits with its own status, with no box and
// no failure record, since nothing failed.
inline constexpr int kNotBuiltDetail = 0x4E42;  // "NB"
core::Error not_built_error(core::BilingualText text);
bool is_not_built(const core::Error& error);
bool is_standby_cancelled(const core::Error& error);

// `StandbyCancelled` when `stopped`, else an error with the text (how a stopped freeze reports).
core::Error standby_error_or_cancelled(bool stopped, std::string text);

}  // namespace brivanta::capture
