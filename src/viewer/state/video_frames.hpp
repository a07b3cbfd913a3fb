#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "image/bgra_image.hpp"
#include "video/playback_clock.hpp"

// The frames of the video viewer: the newest one taken from the player and the one the window
// last painted, which frame export and the GIF marks use.
namespace brivanta::viewer {

struct ShownVideoFrame {
    std::uint64_t serial = 0;
    std::shared_ptr<const image::BgraImage> image;
    video::MediaTime time{0};
};

struct VideoFrames {
    std::optional<ShownVideoFrame> newest;
    std::optional<ShownVideoFrame> painted;
    bool recorded_in_recent = false;  // once per load, at the first painted frame
};

}  // namespace brivanta::viewer
