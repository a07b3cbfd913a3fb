#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image/apng/reader.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

// One delivered frame: the whole canvas after this frame, how long it shows, and the slot it holds
// until it is dropped.
struct ApngFrame {
    BgraImage image; // in sRGB when the animation's profile was applied
    std::optional<core::BilingualText> color_note;
    std::shared_ptr<const ColorRecord> color;
    FrameDuration duration;
    FrameSlot slot;
    std::uint64_t generation = 0;
    std::uint64_t cycle = 0;
    std::uint64_t frame_index = 0;
};

// The next frame composited with the APNG dispose and blend operations, or nothing at the end of
// the animation. Loops as often as the play count says (0: for ever).
ApngResult<std::optional<ApngFrame>> next_apng_frame(ApngAnimation& animation);

// Starts again from the first frame with a fresh cancel token, also after a failure.
ApngResult<void> restart_apng_animation(ApngAnimation& animation, core::CancelToken cancel);

// The bytes the animation holds, for the caller's resident budget.
std::uint64_t apng_resident_bytes(const ApngAnimation& animation);

// numerator ÷ denominator seconds; a denominator of 0 counts as 100, a numerator of 0 is `zero_delay`.
FrameDuration apng_frame_duration(std::uint16_t numerator, std::uint16_t denominator, FrameDuration zero_delay);

} // namespace brivanta::image
