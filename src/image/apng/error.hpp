#pragma once

#include <string>
#include <system_error>
#include <variant>

#include "core/bilingual_text.hpp"

namespace brivanta::image {

// The APNG reader's failures. The last three are states of playback rather than faults of the
// file: every delivered frame slot is still held, the caller's cancel token was set, or the
// source stopped after an earlier failure and only a restart brings it back.
struct ApngDecoderError {
    std::string text; // the PNG decoder's own text
};
struct ApngUnsupported {
    core::BilingualText message;
};
struct ApngRejected {
    core::BilingualText message;
};
struct ApngIoError {
    std::error_code error;
};
struct ApngWaitingForFrameSlots {};
struct ApngCancelled {};
struct ApngNeedsRestart {};

struct ApngError {
    std::variant<ApngDecoderError, ApngUnsupported, ApngRejected, ApngIoError,
                 ApngWaitingForFrameSlots, ApngCancelled, ApngNeedsRestart>
        kind;
};

// The error's text as a pair; the window that shows it picks the interface language's half. The
// decoder's and the system's own texts exist in one language only and fill both halves.
core::BilingualText apng_error_text(const ApngError& error);

} // namespace brivanta::image
