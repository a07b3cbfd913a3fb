#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "image/animation/frame_slots.hpp"
#include "image/colour/animation_color.hpp"
#include "image/decode/source_facts.hpp"
#include "image/webp/declarations.hpp"

struct WebPDemuxer;

namespace brivanta::image {

// The limits a caller sets for one animated WebP source; each is checked before use.
struct WebpAnimationBudget {
    std::uint64_t max_canvas_pixels = 5'000'000;      // 1 to 32,000,000
    std::uint64_t total_bytes = 268'435'456;          // 16,908,288 to 256 MiB: the working set
    std::uint64_t input_bytes = 268'435'456;          // 1 to 256 MiB: the source
    std::uint64_t frame_slots = 4;                    // 1 to 4 delivered frames alive at once
    std::uint64_t frame_encoded_bytes = 16'777'216;   // 1 to 16 MiB: the largest ANMF payload
    FrameDuration zero_delay{0, 100'000'000};         // not zero: the time of a frame with duration 0
};

// The errors of the animated WebP reader and its playback. The last three are states of playback.
struct WebpMessageError {
    core::BilingualText message;
};
struct WebpDecoderError {
    std::string text; // the WebP decoder's own words
};
struct WebpWaitingForFrameSlots {};
struct WebpCancelled {};
struct WebpNeedsRestart {};
struct WebpAnimationError {
    std::variant<WebpMessageError, WebpDecoderError, WebpWaitingForFrameSlots, WebpCancelled, WebpNeedsRestart> kind;
};
core::BilingualText webp_animation_error_text(const WebpAnimationError& error);

template <class T>
using WebpResult = std::expected<T, WebpAnimationError>;

// One ANMF frame as declared: its rectangle on the canvas, duration and composition.
struct WebpFrameEntry {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t duration_ms = 0;
    bool blend = true;                 // draw over the canvas rather than replace
    bool dispose_to_background = false;
};

// What the container walk found.
struct WebpAnimationLayout {
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    std::uint32_t background_bgra = 0; // the ANIM colour bytes as stored: blue, green, red, alpha
    std::uint32_t loop_count = 0;      // 0: for ever
    std::vector<WebpFrameEntry> frames;
    // The ICCP chunk: Present with the kept bytes, TooLarge above 4 MiB, Malformed when empty,
    // repeated or announced by VP8X but missing; Absent without one.
    IccReadStatus icc_status = IccReadStatus::Absent;
    std::optional<std::uint64_t> icc_length;
    std::span<const std::uint8_t> color_profile;
    // The RIFF header and every chunk outside the frames, and each frame's whole ANMF chunk (in
    // the frames' order), as the walk read them.
    std::vector<WebpDeclarationDigest> container;
    std::vector<WebpDeclarationDigest> frame_declarations;
};

// Walks the RIFF container once and checks every declaration the reader relies on, before any
// frame is decoded.
WebpResult<WebpAnimationLayout> scan_webp_animation(std::span<const std::uint8_t> source,
                                                    const WebpAnimationBudget& budget,
                                                    const core::CancelToken& cancel);

struct WebpDemuxerFree {
    void operator()(WebPDemuxer* demuxer) const;
};

// An open animated WebP, driven from one thread. The source bytes belong to the caller, who keeps
// them alive as long as the animation.
struct WebpAnimation {
    std::span<const std::uint8_t> source;
    WebpAnimationLayout layout;
    WebpAnimationBudget budget;
    core::CancelToken cancel;
    std::unique_ptr<WebPDemuxer, WebpDemuxerFree> demuxer;
    std::vector<std::uint8_t> canvas; // straight BGRA
    FrameSlots slots{1};
    std::uint64_t modelled_bytes = 0; // the working set the model charged at open
    AnimationColor color;
    std::uint64_t color_reservation = 0; // three times the kept profile's length
    std::uint64_t color_high_water = 0;  // the largest per-frame colour buffer figure seen
    // Playing state.
    std::uint32_t next_index = 0;
    std::uint64_t loops_completed = 0;
    std::uint64_t generation = 0;
    std::optional<WebpFrameEntry> previous;
    bool failed = false;
    bool ended = false;
};

// Checks the budget, walks and demuxes the container, models the working set and fills the canvas
// with the background colour. The image viewer's animation player serves animated WebP with it.
WebpResult<WebpAnimation> open_webp_animation(std::span<const std::uint8_t> source,
                                              const WebpAnimationBudget& budget, const core::CancelToken& cancel);

// Both lists (the container's chunks and the frames in [first, last)) still hold their bytes:
// "WebP metadata or frame declarations changed; reopen the image" otherwise.
WebpResult<void> verify_webp_animation(const WebpAnimation& animation, std::size_t first, std::size_t last);

// Writes the background colour into the rectangle of the canvas (the frame's X, Y, width, height).
WebpResult<void> fill_webp_rect(WebpAnimation& animation, const WebpFrameEntry& rect);

// The colour state's figures against the reservation and the frame slots: its held bytes beyond
// its per-frame buffers must fit the reservation, and the largest per-frame figure seen (raised
// to this one) times slots + 4 must fit 8 MiB.
WebpResult<void> check_webp_color_pool(WebpAnimation& animation);

WebpAnimationError webp_message(const char* zh, const char* en);
WebpAnimationError webp_invalid();

} // namespace brivanta::image
