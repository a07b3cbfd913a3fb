/*
 * Tests the error for the three playback states in turn and leaves the rest to apng_error_text, so
 * only the Message outcome comes with a text.
 */
#include "image/apng/error_kind.hpp"

#include <variant>

namespace brivanta::image {

ApngErrorKind map_image_error_kind(const ApngError& error) {
    if (std::holds_alternative<ApngWaitingForFrameSlots>(error.kind))
        return {ApngOutcome::WaitingForFrameSlots, {}};
    if (std::holds_alternative<ApngCancelled>(error.kind))
        return {ApngOutcome::Cancelled, {}};
    if (std::holds_alternative<ApngNeedsRestart>(error.kind))
        return {ApngOutcome::NeedsRestart, {}};
    return {ApngOutcome::Message, apng_error_text(error)};
}

} // namespace brivanta::image
