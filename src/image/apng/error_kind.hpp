#pragma once

#include <cstdint>
#include <string>

#include "image/apng/error.hpp"

namespace brivanta::image {

// What the animation player and the export do about an APNG reader error. The numbers are the
// outcome codes they switch on.
enum class ApngOutcome : std::uint8_t {
    Cancelled = 0,
    NeedsRestart = 1,
    WaitingForFrameSlots = 2,
    Message = 3, // any other error: show its text
};

struct ApngErrorKind {
    ApngOutcome outcome = ApngOutcome::Message;
    core::BilingualText message; // the error's text for Message, empty otherwise
};

// Sorts the three playback states out of an APNG reader error and turns every real failure into
// its text pair, which the window picks from when it shows it.
ApngErrorKind map_image_error_kind(const ApngError& error);

} // namespace brivanta::image
