#pragma once
// Picks the frames of a video segment at a GIF frame rate: the frame showing at the segment's
// start, then the first frame at or after each later step, with times made relative to the start.
#include <functional>
#include <optional>

#include "recording/video_reader.hpp"

namespace brivanta::recording {

class GifSegmentSampler {
public:
    // start < end and 1 ≤ fps ≤ 15.
    static core::Result<GifSegmentSampler> create(VideoTime start, VideoTime end, std::uint32_t fps);

    // None when the segment is exhausted; every read is preceded by `go_on` (false cancels).
    core::Result<std::optional<VideoFrame>> next(VideoReader& reader, const std::function<bool()>& go_on);

    VideoTime step() const { return step_; }

private:
    GifSegmentSampler(VideoTime start, VideoTime end, VideoTime step)
        : start_(start), end_(end), step_(step), next_target_(start) {}
    VideoTime advanced(VideoTime from) const;

    VideoTime start_;
    VideoTime end_;
    VideoTime step_;
    VideoTime next_target_;
    std::optional<VideoFrame> pending_;
    bool started_ = false;
};

}  // namespace brivanta::recording
