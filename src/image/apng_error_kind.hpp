#pragma once

#include <cstdint>
#include <string>

#include "image/apng_error.hpp"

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
    std::string message; // the error's display text for Message, empty otherwise
};

// Sorts the three playback states out of an APNG reader error and turns every real failure into
// its display text, in the interface language of this moment.
ApngErrorKind map_image_error_kind(image::ApngError error);

} // namespace brivanta::image
