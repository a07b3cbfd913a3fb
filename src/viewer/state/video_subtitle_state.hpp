#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "video/video_view_subtitles.hpp"

// The video viewer's local subtitles: the loaded track with its delay, the file it came from,
// the load still running (its cancel flag) and the last subtitle error.
namespace brivanta::viewer {

struct VideoSubtitleState {
    std::optional<video::SubtitleTrack> track;
    std::int32_t delay_ms = 0;
    std::optional<std::filesystem::path> file;
    std::optional<core::BilingualText> message;
    std::shared_ptr<std::atomic<bool>> loader;
};

}  // namespace brivanta::viewer
