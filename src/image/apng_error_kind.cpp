#include "image/apng_error_kind.hpp"

#include <variant>

namespace brivanta::image {

ApngErrorKind map_image_error_kind(image::ApngError error) {
    if (std::holds_alternative<image::ApngWaitingForFrameSlots>(error.kind))
        return {ApngOutcome::WaitingForFrameSlots, {}};
    if (std::holds_alternative<image::ApngCancelled>(error.kind))
        return {ApngOutcome::Cancelled, {}};
    if (std::holds_alternative<image::ApngNeedsRestart>(error.kind))
        return {ApngOutcome::NeedsRestart, {}};
    return {ApngOutcome::Message, image::apng_error_text(error)};
}

} // namespace brivanta::image
