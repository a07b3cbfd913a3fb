#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/cancel_token.hpp"
#include "image/animation/error.hpp"
#include "image/animation/frame_slots.hpp"
#include "image/bgra_image.hpp"

struct GifFileType;

namespace brivanta::image {

// An animated GIF played by the viewer: one composed frame at a time on a full-size canvas, at
// most `frame_slots` frames alive at once, looping as the file asks, restartable.

struct GifAnimationBudget {
    FrameDuration zero_delay{0, 100'000'000}; // not zero: the time of a frame with delay 0
    std::uint64_t max_pixels = 5'000'000;      // 1 to 32,000,000: the logical screen's area
    std::uint64_t buffer_budget = 268'435'456; // every buffer of the source, at least 2,883,584
    std::uint64_t input_budget = 268'435'456;  // 1 to 256 MiB of file bytes
    std::uint64_t frame_slots = 4;             // 1 to 4
    bool use_background_color = false;         // clear to the GIF's background, else transparent
};

struct GifAnimationFrame {
    BgraImage image; // a copy of the canvas
    FrameDuration zero_delay;
    std::uint16_t delay = 0; // hundredths of a second
    bool user_input = false;
    FrameSlot slot;
    std::uint64_t generation = 0;
    std::uint64_t loop_count = 0;
    std::uint64_t frame_index = 0; // 0 for the first frame of each pass
};

struct GifSourceFile;
struct GifDecoderClose {
    void operator()(GifFileType* gif) const;
};

struct GifAnimationSource {
    std::vector<std::uint8_t> canvas;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> restore;
    std::unique_ptr<GifFileType, GifDecoderClose> decoder;
    GifAnimationBudget budget;
    struct PendingDisposal {
        std::uint32_t left = 0, top = 0, width = 0, height = 0;
        std::uint8_t method = 0;
    };
    std::optional<PendingDisposal> pending;
    std::shared_ptr<GifSourceFile> file;
    FrameSlots slots{1};
    std::uint64_t buffer_total = 0;
    std::uint64_t generation = 0;
    std::uint64_t loop_count = 0;
    std::uint64_t frame_index = 0;
    std::optional<std::uint16_t> loop_setting; // the NETSCAPE2.0 count; 0 loops for ever
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::array<std::uint8_t, 4> background{}; // BGRA
    bool finished = false;
    bool stopped = false;

    const core::CancelToken& cancel() const;
};

AnimationResult<GifAnimationSource> open_gif_animation(const std::filesystem::path& path,
                                                       const GifAnimationBudget& budget,
                                                       const core::CancelToken& cancel);
// The next composed frame, nothing once the animation ended.
AnimationResult<std::optional<GifAnimationFrame>> next_gif_frame(GifAnimationSource& source);
// Plays again from the first frame with `cancel` as the new token and a new generation.
AnimationResult<void> restart_gif_source(GifAnimationSource& source, const core::CancelToken& cancel);

} // namespace brivanta::image
