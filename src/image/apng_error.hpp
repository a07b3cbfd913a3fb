#pragma once

#include <string>
#include <system_error>
#include <variant>

namespace brivanta::image {

// The APNG reader's failures. The last three are states of playback rather than faults of the
// file: every delivered frame slot is still held, the caller's cancel token was set, or the
// source stopped after an earlier failure and only a restart brings it back.
struct ApngDecoderError {
    std::string text; // the PNG decoder's own text
};
struct ApngUnsupported {
    std::string message; // already picked in the interface language when it was made
};
struct ApngRejected {
    std::string message; // already picked in the interface language when it was made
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

// The error's text; the three playback states pick their half of the text pair now, at the
// moment they are shown.
std::string apng_error_text(const ApngError& error);

} // namespace brivanta::image
