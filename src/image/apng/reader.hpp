#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "image/animation/frame_slots.hpp"
#include "image/apng/error.hpp"
#include "image/colour/animation_color.hpp"

namespace brivanta::image {

// The limits a caller sets for one APNG animation; each is checked before use.
struct ApngBudget {
    std::uint64_t max_canvas_pixels = 5'000'000;  // 1 to 32,000,000
    std::uint64_t total_bytes = 268'435'456;      // 1 to 256 MiB: every buffer of the animation
    std::uint64_t input_bytes = 268'435'456;      // 1 to 256 MiB: the source
    std::uint64_t frame_slots = 4;                // 1 to 4 delivered frames alive at once
    FrameDuration zero_delay{0, 100'000'000};     // not zero: the time of a frame with delay 0
};

// How the source's colour chunks stand: none, one usable embedded profile (kept), or colour chunks
// that are ignored (a second iCCP, or one after the image data).
enum class ApngColorState : std::uint8_t { None, Profile, Ignored };

// What the chunk scan records about a file; every later pass must find the same.
struct ApngDeclaration {
    std::uint32_t canvas_width = 0;
    std::uint32_t canvas_height = 0;
    std::uint8_t color_type = 0;  // 2 RGB, 6 RGBA
    std::uint32_t frame_count = 0;
    std::uint32_t play_count = 0; // 0: for ever
    bool default_image_hidden = false;
    std::uint64_t metadata_bytes = 0;
    ApngColorState color_state = ApngColorState::None;
    std::uint32_t iccp_count = 0;
    friend bool operator==(const ApngDeclaration&, const ApngDeclaration&) = default;
};

struct ApngFrameControl {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint16_t delay_numerator = 0;
    std::uint16_t delay_denominator = 0;
    std::uint8_t dispose = 0; // 0 none, 1 background, 2 previous
    std::uint8_t blend = 0;   // 0 source, 1 over
};

// One animation frame: its control and the compressed data chunks that follow it (IDAT bodies,
// or fdAT bodies after their sequence number), as ranges of the source.
struct ApngFrameSource {
    ApngFrameControl control;
    struct Chunk {
        std::span<const std::uint8_t> data;
        std::uint32_t stored_crc = 0;
        bool frame_data = false; // fdAT: the stored CRC covers "fdAT", the sequence number and data
    };
    std::vector<Chunk> chunks;
};

struct ApngStructure {
    ApngDeclaration declaration;
    std::vector<ApngFrameSource> frames; // in file order; the hidden default image is not one
    std::span<const std::uint8_t> transparency_chunk; // a whole tRNS chunk, header and CRC included
    std::span<const std::uint8_t> color_profile;      // the kept iCCP body when the state is Profile
    std::uint32_t color_profile_crc = 0;              // its stored CRC
};

template <class T>
using ApngResult = std::expected<T, ApngError>;

// Walks the chunks once without decoding pixels and checks every structural rule and the budgets.
ApngResult<ApngStructure> scan_apng_chunks(std::span<const std::uint8_t> source, const ApngBudget& budget,
                                           const core::CancelToken& cancel);

// Decodes one frame's pixels into `out` (width × height × 4 bytes of straight BGRA) through a PNG
// stream assembled from the frame's chunks.
ApngResult<void> decode_apng_frame(const ApngStructure& structure, const ApngFrameSource& frame,
                                   std::vector<std::uint8_t>& out, const core::CancelToken& cancel);

// A zero-filled buffer of exactly `bytes`, reserved without aborting on failure.
ApngResult<std::vector<std::uint8_t>> allocate_apng_buffer(std::uint64_t bytes, const core::CancelToken& cancel);

// An open animation, driven from one thread: the source bytes (owned by the caller, who keeps them
// alive as long as the animation), what the scan found, and the playback state.
struct ApngAnimation {
    std::span<const std::uint8_t> source;
    ApngStructure structure;
    ApngBudget budget;
    core::CancelToken cancel;
    std::vector<std::uint8_t> canvas;   // canvas_width × canvas_height × 4, straight BGRA
    std::vector<std::uint8_t> subframe; // the decoded current frame
    std::vector<std::uint8_t> previous; // the saved rectangle for dispose "previous"
    AnimationColor color;               // from the iCCP chunk, kept over loops and restarts
    FrameSlots slots{1};
    std::uint64_t generation = 0;
    std::uint64_t cycle = 0;
    std::uint64_t frame_index = 0;
    struct PendingDispose {
        ApngFrameControl rect;
        std::uint8_t dispose = 0;
    };
    std::optional<PendingDispose> pending;
    bool ended = false;
    bool poisoned = false;
};

// Checks the budget, scans the source and allocates the canvas and the subframe buffer; decodes
// no frame. The image viewer's animation player serves APNG files with it.
ApngResult<ApngAnimation> open_apng_animation(std::span<const std::uint8_t> source, const ApngBudget& budget,
                                              const core::CancelToken& cancel);

// Scans the source again for a new loop or a restart; it must match the recorded declaration.
// The canvas is cleared and the frame index rewound.
ApngResult<void> reopen_apng_source(ApngAnimation& animation);

ApngError apng_rejected(const char* zh, const char* en);

} // namespace brivanta::image
