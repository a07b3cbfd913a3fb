#pragma once
// The smallest rectangle holding every pixel that differs between two index frames, and its cut-out,
// so that a GIF frame carries only what changed and an unchanged frame costs nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace gif_codec {

struct FrameRect {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const FrameRect&) const = default;
};

// Both frames hold width × height bytes; none when they are identical.
std::optional<FrameRect> changed_rect(std::span<const std::uint8_t> previous, std::span<const std::uint8_t> current,
                                      std::uint32_t width, std::uint32_t height);

// The rectangle lies inside the frame.
std::vector<std::uint8_t> crop_index_frame(std::span<const std::uint8_t> frame, std::uint32_t stride, FrameRect rect);

}  // namespace gif_codec
