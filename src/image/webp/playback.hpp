#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "image/bgra_image.hpp"
#include "image/webp/animation.hpp"

namespace brivanta::image {

// One delivered frame: the whole canvas after this frame, how long it shows, and the slot it holds
// until it is dropped.
struct WebpAnimationFrame {
    BgraImage image; // in sRGB when the animation's profile was applied
    std::optional<core::BilingualText> color_note;
    std::shared_ptr<const ColorRecord> color;
    FrameDuration duration;
    std::uint32_t duration_ms = 0; // as stored
    FrameSlot slot;
    std::uint64_t generation = 0;
    std::uint64_t loops_completed = 0;
    std::uint32_t frame_index = 0;
};

// The next displayed picture (previous frame disposed, this one drawn), or nothing at the end.
// A loop count of n plays the frames n times; 0 plays them for ever.
WebpResult<std::optional<WebpAnimationFrame>> next_webp_animation_frame(WebpAnimation& animation);

// Rewinds the source, also after a failure, with a new cancel token.
WebpResult<void> restart_webp_animation(WebpAnimation& animation, core::CancelToken cancel);

// Decodes one frame's bitstream into straight BGRA of exactly the entry's size.
WebpResult<std::vector<std::uint8_t>> decode_webp_frame(const WebpAnimation& animation, std::uint32_t index);

// Draws decoded frame pixels onto the canvas at the entry's position, blended or replacing.
WebpResult<void> composite_webp_frame(WebpAnimation& animation, const WebpFrameEntry& entry,
                                      std::span<const std::uint8_t> pixels);

} // namespace brivanta::image
