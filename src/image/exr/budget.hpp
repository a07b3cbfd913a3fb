#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// An OpenEXR box2i value normalised: corners swapped where the maximum lies below the minimum.
struct ExrWindow {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    bool operator==(const ExrWindow&) const = default;
};

// What the walk keeps of a channel list ("chlist" value).
struct ExrChannelSummary {
    std::uint64_t bytes_per_pixel = 0;
    std::uint32_t channel_count = 0;
    std::uint8_t rgb_mask = 0; // 1 "R", 2 "G", 4 "B"
    bool has_alpha = false;    // a channel named exactly "A"
    std::size_t value_offset = 0;
    std::size_t value_size = 0;
};

// The approved source of an OpenEXR decode: the part to read, its windows, and the memory the
// OpenEXR library will hold to open and to decode it. `workspace.decoded_maximum` is the float
// RGB(A) image over the display window.
struct ExrDecodePlan {
    FormatWorkspace workspace;
    std::uint64_t part_index = 0;
    ExrWindow display_window;
    ExrWindow data_window;
    bool has_alpha = false;
};

// Walks an OpenEXR file's headers and the chosen part's chunk table without decoding a pixel:
// the first part that is not deep and has channels "R", "G" and "B" is chosen, and every figure
// of the library's memory model is checked against 256 MiB together with `source_bytes` (the
// accounted source, at least the file's length). Allocates nothing in proportion to the file.
core::Result<ExrDecodePlan> plan_exr_decode(std::span<const std::uint8_t> bytes,
                                            std::uint64_t source_bytes,
                                            const core::CancelToken& cancel);

// The pieces of the walk, for their tests.
std::optional<ExrWindow> parse_exr_box(std::span<const std::uint8_t> value);
std::optional<ExrChannelSummary> parse_exr_channel_list(std::span<const std::uint8_t> value,
                                                        const core::CancelToken& cancel);

struct ExrChunkCount {
    std::uint64_t all_levels = 0;
    std::uint64_t level_zero = 0;
};

enum class ExrLevelMode : std::uint8_t { One = 0, Mipmap = 1, Ripmap = 2 };

// The chunks of a part: a scan-line part (`tiled` false) has ⌈height ÷ block_height⌉ blocks of
// `block_height` lines; a tiled one `block_width` × `block_height` tiles over each level.
core::Result<ExrChunkCount> count_exr_chunks(bool tiled, ExrLevelMode levels, bool round_up,
                                             std::uint32_t block_width,
                                             std::uint32_t block_height, std::uint32_t width,
                                             std::uint32_t height, const core::CancelToken& cancel);

} // namespace brivanta::image
