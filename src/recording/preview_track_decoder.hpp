#pragma once
// One audio source of the preview, decoded in blocks and sampled as stereo frames at steadily
// increasing media times by linear interpolation between the decoded frames around each time.
// Blocks that do not join up are not interpolated across: the last frame before a gap is held.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/error.hpp"
#include "recording/audio_stream_block.hpp"

namespace brivanta::recording {

struct DecodedBlock {
    std::vector<float> samples;      // interleaved, the source's channel count a frame
    std::chrono::nanoseconds time{0};  // of the first frame; a negative time reads as zero
};

// The next decoded block of a source, or none at its end.
using BlockSource = std::function<core::Result<std::optional<DecodedBlock>>()>;
// Whether the caller's work was superseded (stopped, or a newer command came): sampling then
// answers nothing.
using Superseded = std::function<bool()>;

// The time of frame `frame` of a block starting at `block_time`, at `rate` frames a second.
core::Result<std::chrono::nanoseconds> source_frame_time(std::chrono::nanoseconds block_time, std::uint64_t frame, std::uint32_t rate);

// a × (1 − x) + b × x per channel in double precision, clamped to the float range; a non-finite
// result is silence.
StereoFrame lerp_stereo_frame(StereoFrame a, StereoFrame b, double x);

class PreviewTrackDecoder {
public:
    // A mono or stereo source at its native rate.
    static core::Result<PreviewTrackDecoder> create(std::uint32_t native_rate, std::uint32_t channels, BlockSource source);

    // Forgets every decoded block, for a source seeked to a new start.
    void reset();
    // Reads and queues the next block; at the end of the stream notes the end.
    core::Result<void> decode_block();
    // The stereo frame at media time `seconds`; none when the work was superseded.
    core::Result<std::optional<StereoFrame>> sample(double seconds, const Superseded& superseded);

    std::chrono::nanoseconds decoded_end() const { return decoded_end_; }
    bool end_of_stream() const { return end_of_stream_; }
    std::uint32_t native_rate() const { return rate_; }
    std::uint32_t channels() const { return channels_; }

    // The queue as converted sampling feeds it on: the oldest block (none when empty) and its end.
    const DecodedBlock* front() const { return queue_.empty() ? nullptr : &queue_.front(); }
    void pop_front() { queue_.pop_front(); }
    // Converted sampling's end: what was consumed is all that was decoded.
    void set_decoded_end(std::chrono::nanoseconds end) { decoded_end_ = end; }

private:
    PreviewTrackDecoder(std::uint32_t rate, std::uint32_t channels, BlockSource source)
        : rate_(rate), channels_(channels), source_(std::move(source)) {}

    StereoFrame frame(const DecodedBlock& block, std::uint64_t index) const;

    std::uint32_t rate_;
    std::uint32_t channels_;
    BlockSource source_;
    std::deque<DecodedBlock> queue_;
    std::chrono::nanoseconds decoded_end_{0};
    bool end_of_stream_ = false;
};

}  // namespace brivanta::recording
