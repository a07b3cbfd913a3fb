#pragma once
// One conversion of a video range into an animated GIF: the range, the palette size, the sampled
// frame rate and the longest side, checked before any file is created and resolved against the
// opened video's duration.
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/error.hpp"

namespace brivanta::video {

using GifDuration = std::chrono::nanoseconds;

struct GifExportOptions {
    GifDuration start{0};
    std::optional<GifDuration> end;  // excluded from the output; none: the end of the video
    std::uint64_t colors = 256;     // 64, 128 or 256
    std::uint32_t fps = 10;         // 1 to 15
    std::uint32_t max_side = 640;   // 128 to 1280
};

struct GifRange {
    GifDuration start;
    GifDuration end;
};

core::Result<void> validate_gif_export_options(const GifExportOptions& options);
core::Result<GifRange> resolve_gif_export_range(const GifExportOptions& options, GifDuration video_duration);

// "已取消 GIF 转换": the codec's and the job's cancellation, Chinese only.
core::Error gif_cancelled();
// The same in the interface language's pair, where the job reports it before the source opens.
core::Error gif_cancelled_pair();

}  // namespace brivanta::video
