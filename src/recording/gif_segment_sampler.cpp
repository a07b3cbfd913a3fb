/*
 * Walks a video forward once and thins its frames to a chosen rate. The first next() call scans
 * from the beginning to find the picture on screen at the start, parking the first later frame in
 * pending_. Later calls use that parked frame before reading again, and return what reaches
 * next_target_. The reader must therefore be the same one, untouched between calls.
 */
#include "recording/gif_segment_sampler.hpp"

#include <limits>

namespace brivanta::recording {
namespace {

core::Error cancelled() { return core::Error(core::ErrorKind::cancelled, {"已取消 GIF 转换", "GIF conversion canceled"}); }

}  // namespace

core::Result<GifSegmentSampler> GifSegmentSampler::create(VideoTime start, VideoTime end, std::uint32_t fps) {
    if (!(start < end) || fps < 1 || fps > 15)
        return core::Error::bad_input({"GIF 片段采样参数无效", "Invalid GIF segment sampling options"});
    // 1 s at 1 fps; otherwise whole 100 ns units, as the stream's clock counts them.
    const VideoTime step = fps == 1 ? VideoTime(1'000'000'000) : VideoTime((10'000'000 / fps) * 100);
    return GifSegmentSampler(start, end, step);
}

VideoTime GifSegmentSampler::advanced(VideoTime from) const {
    // A sum that would overflow becomes end_, which next() treats as exhausted.
    if (from.count() > std::numeric_limits<VideoTime::rep>::max() - step_.count()) return end_;
    return from + step_;
}

core::Result<std::optional<VideoFrame>> GifSegmentSampler::next(VideoReader& reader, const std::function<bool()>& go_on) {
    if (!started_) {
        started_ = true;
        std::optional<VideoFrame> covering;
        for (;;) {
            if (!go_on()) return cancelled();
            BRIVANTA_TRY(std::optional<VideoFrame> frame, read_video_frame_after(reader, VideoTime(0)));
            if (!frame) break;
            if (frame->time <= start_) {
                covering = std::move(frame);
                continue;
            }
            pending_ = std::move(frame);
            break;
        }
        if (!covering)
            return core::Error::bad_input({"GIF 片段起点没有可用画面", "No video frame covers the GIF segment start"});
        covering->time = VideoTime(0);
        next_target_ = advanced(start_);
        return covering;
    }
    for (;;) {
        if (next_target_ >= end_) return std::optional<VideoFrame>();
        std::optional<VideoFrame> frame;
        if (pending_) {
            frame = std::move(pending_);
            pending_.reset();
        } else {
            if (!go_on()) return cancelled();
            BRIVANTA_TRY(frame, read_video_frame_after(reader, next_target_));
        }
        if (!frame || frame->time >= end_) return std::optional<VideoFrame>();
        if (frame->time < next_target_) continue;
        // Measured from the frame delivered, not a fixed grid: with a 100 ms step, a frame at 1.13
        // s moves the target to 1.23 s.
        next_target_ = advanced(frame->time);
        frame->time -= start_;
        return frame;
    }
}

}  // namespace brivanta::recording
