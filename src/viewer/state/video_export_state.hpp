#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "video/gif_export_options.hpp"
#include "video/gif_output.hpp"

// What the video viewer makes of its video: the running frame job (copy or save of the painted
// frame) and the GIF range with its running export and last result.
namespace brivanta::viewer {

enum class FrameJobKind : std::uint8_t { Copy, Save };

struct FrameJob {
    FrameJobKind kind = FrameJobKind::Copy;
    core::CancelSource cancel;
};

struct VideoGifJob {
    std::filesystem::path source;
    video::GifExportOptions options;
    std::shared_ptr<video::GifExportShared> shared;
    std::uint64_t generation = 0;
    bool started = false;  // a destination was chosen
    bool cancel_requested = false;
};

struct VideoGifResult {
    std::filesystem::path target;
};

struct VideoExportState {
    std::optional<FrameJob> frame_job;
    video::GifExportOptions gif_options;
    std::optional<VideoGifJob> gif_job;
    std::optional<VideoGifResult> gif_result;
    std::optional<core::BilingualText> gif_message;
    bool gif_panel_open = false;
    bool dialog_open = false;
};

}  // namespace brivanta::viewer
