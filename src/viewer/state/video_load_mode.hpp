#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <variant>

#include "core/bilingual_text.hpp"
#include "video/video_open.hpp"
#include "video/video_player.hpp"

// What the video viewer is doing with the queue's current entry, as one value: nothing to show,
// its file being checked, playing it (the player exists only here), or telling why it cannot.
namespace brivanta::viewer {

struct VideoNothingOpen {};
struct VideoChecking {
    std::uint64_t index = 0;
    video::VideoCheckTicket ticket;
};
struct VideoPlaying {
    std::filesystem::path path;
    std::unique_ptr<video::VideoPlayer> player;
};
struct VideoOpenFailed {
    core::BilingualText message;
};
using VideoLoadMode = std::variant<VideoNothingOpen, VideoChecking, VideoPlaying, VideoOpenFailed>;

}  // namespace brivanta::viewer
