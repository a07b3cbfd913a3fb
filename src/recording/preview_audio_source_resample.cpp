/*
 * Resamples one source's decoded blocks onto the mixing grid and answers for single moments in
 * media time. A request is turned into a grid position; until the ring holds the frames around it,
 * converted frames are pulled, and whenever the converter is hungry one step of decoded input is
 * fed. Feeding compares block times with the count of frames pushed, so gaps become silence and
 * overlaps are skipped. Requests may not go back in time until the next reset.
 */
#include "recording/preview_audio_source_resample.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace brivanta::recording {

using std::chrono::nanoseconds;

namespace {

// Together with the pulls per pass this bounds one request to 65,536 pulls, after which it fails
// instead of running on.
constexpr int kPassBudget = 4'096;
constexpr int kPullsPerPass = 16;
constexpr std::size_t kChunkFrames = 480;
// One chunk plus the frame before it. If frame 479 is the left neighbour and the chunk from 480
// arrives, all 481 must fit or the left one would be pushed out.
constexpr std::size_t kRingRoom = 481;
constexpr std::int64_t kNanos = 1'000'000'000;

core::Error failure(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

// (t − origin) × rate in whole frames, rounded half up in magnitude and signed like the difference.
std::int64_t frame_index(nanoseconds t, nanoseconds origin, std::uint32_t rate) {
    const std::int64_t d = (t - origin).count();
    // Negating as unsigned also handles the smallest 64-bit value, whose positive counterpart does
    // not fit.
    const std::uint64_t distance = d < 0 ? 0 - static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(d);
    const WideFrameCount magnitude = static_cast<WideFrameCount>(distance) * rate;
    // For example, 10 ms at 44,100 Hz gives exactly 441, and a block stamped a few nanoseconds
    // early or late still lands on the same frame.
    const auto rounded = static_cast<std::int64_t>((magnitude + kNanos / 2) / kNanos);
    return d < 0 ? -rounded : rounded;
}

}  // namespace

core::Result<SourceResampler> SourceResampler::create(std::uint32_t native_rate, std::uint32_t grid_rate, std::uint32_t channels) {
    if (channels != 1 && channels != 2) return failure("前级仅接受单声道或立体声", "Source conversion requires mono or stereo");
    BRIVANTA_TRY(auto converter, StereoResampler::create(native_rate, grid_rate, true));
    return SourceResampler(std::move(converter), native_rate, grid_rate, channels);
}

core::Result<void> SourceResampler::reset(nanoseconds start) {
    // The decoder has to be reset along with this, because front_offset_ refers to its front block
    // and origin_ is taken from the next block it delivers.
    BRIVANTA_TRY_VOID(converter_.reconfigure(native_, grid_, true));
    ring_.clear();
    drained_ = false;
    origin_.reset();
    latest_consumed_.reset();
    input_end_.reset();
    last_requested_.reset();
    current_.reset();
    front_offset_ = 0;
    pushed_ = 0;
    start_ = start;
    return core::ok();
}

core::Result<bool> SourceResampler::pull() {
    BRIVANTA_TRY(const StreamBlock block, converter_.pull(kChunkFrames));
    drained_ = block.drained;
    for (std::size_t i = 0; i < block.frames.size(); ++i) {
        // Frames keep their absolute grid index, which lets sample() find them after older ones
        // were dropped.
        ring_.emplace_back(block.first_frame + i, block.frames[i]);
        if (ring_.size() > kRingRoom) ring_.pop_front();
    }
    // True only when nothing came out and the converter wants input, which tells sample() to feed
    // it.
    return block.frames.empty() && block.needs_input;
}

// Marks `count` frames of the front block as used, whether they were pushed or skipped. The block
// may be popped here, so the caller must not touch it afterwards.
core::Result<void> SourceResampler::consumed(PreviewTrackDecoder& source, const DecodedBlock& block, std::uint64_t offset,
                                             std::uint64_t frames, std::uint64_t count) {
    BRIVANTA_TRY(const nanoseconds reached, source_frame_time(block.time, offset + count, native_));
    // The maximum is kept because an overlapping block can end before an earlier one did.
    latest_consumed_ = std::max(latest_consumed_.value_or(reached), reached);
    if (offset + count >= frames) current_.reset();
    else current_ = CurrentBlock{frames, offset + count, block.time};
    front_offset_ += count;
    if (front_offset_ >= frames) {
        source.pop_front();
        front_offset_ = 0;
    }
    return core::ok();
}

// Does one small step per call: decode a block, finish the input, push some silence, skip an
// overlap or push frames. The caller repeats it until the converter yields output.
core::Result<void> SourceResampler::feed(PreviewTrackDecoder& source) {
    const DecodedBlock* block = source.front();
    if (block == nullptr) {
        if (!source.end_of_stream()) return source.decode_block();
        if (current_ && current_->offset < current_->frames)
            return failure("原生音频块仍有未消费数据", "Source audio block still has unread data");
        if (input_end_) return core::ok();
        BRIVANTA_TRY_VOID(converter_.finish());
        // The end of the sound is where the last consumed frame ends, or the start if there was
        // none. The decoder is given the same end.
        input_end_ = latest_consumed_.value_or(start_);
        source.set_decoded_end(*input_end_);
        return core::ok();
    }
    if (input_end_) return failure("原生音频输入已经结束", "Source audio input is already finished");
    if (block->samples.size() % channels_ != 0) return failure("原生音频块声道不完整", "Incomplete source audio channels");
    const std::uint64_t frames = block->samples.size() / channels_;
    const std::uint64_t offset = front_offset_;
    if (offset > frames) return failure("原生音频块偏移无效", "Invalid source audio block offset");
    if (!current_ && offset != 0) return failure("新原生音频块必须从零偏移开始", "A new source block must start at zero");
    // A partly used block must still be the front one, with the same length, offset and time;
    // otherwise the frame count would be applied to other data.
    if (current_ && (current_->frames != frames || current_->offset != offset || current_->time != block->time))
        return failure("必须先消费当前原生音频块", "Consume the current source block first");
    // Reached by an empty block, which is dropped before it can set the origin.
    if (offset == frames) return consumed(source, *block, offset, frames, 0);
    if (!origin_) origin_ = block->time;
    // The native frame where this block's next sample belongs. With the origin at 0, a block at 20
    // ms and 48,000 Hz belongs at 960: after 480 pushed frames, 480 of silence come first; after
    // 1,000, the first 40 are skipped.
    const std::int64_t expected = frame_index(block->time, *origin_, native_) + static_cast<std::int64_t>(offset);
    const std::uint64_t chunk = std::min<std::uint64_t>(frames - offset, kChunkFrames);
    const auto pushed = static_cast<std::int64_t>(pushed_);
    if (expected > pushed) {
        // A gap before the block: silence up to it, nothing of the block taken yet.
        current_ = CurrentBlock{frames, offset, block->time};
        // A long gap is filled over several calls, at most 480 frames each.
        const std::vector<StereoFrame> silence(static_cast<std::size_t>(std::min<std::int64_t>(expected - pushed, kChunkFrames)));
        BRIVANTA_TRY(const std::size_t taken, converter_.push(silence));
        pushed_ += taken;
        return core::ok();
    }
    if (expected < pushed) {
        // Time already fed: the overlapping frames are skipped.
        return consumed(source, *block, offset, frames, std::min<std::uint64_t>(chunk, static_cast<std::uint64_t>(pushed - expected)));
    }
    std::vector<StereoFrame> input(static_cast<std::size_t>(chunk));
    for (std::size_t i = 0; i < input.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(offset + i) * channels_;
        const float left = block->samples[at];
        // Mono is copied to both sides.
        input[i] = {left, channels_ == 2 ? block->samples[at + 1] : left};
    }
    BRIVANTA_TRY(const std::size_t taken, converter_.push(input));
    pushed_ += taken;
    // Only what the converter took is marked as used; the remainder is offered again on the next
    // call.
    return consumed(source, *block, offset, frames, taken);
}

core::Result<std::optional<StereoFrame>> SourceResampler::sample(PreviewTrackDecoder& source, double seconds, const Superseded& superseded) {
    const double ns = seconds * 1e9;
    // The negated test also refuses NaN, and the upper bound keeps the cast defined.
    if (!(ns >= 0) || ns >= static_cast<double>(std::numeric_limits<nanoseconds::rep>::max()))
        return failure("音频媒体时间无效", "Invalid audio media time");
    const nanoseconds t(static_cast<nanoseconds::rep>(ns));
    using Answer = std::optional<StereoFrame>;
    for (int pass = 0; pass < kPassBudget; ++pass) {
        // Asked on every pass, so long decoding can be abandoned between steps.
        if (superseded()) return Answer();
        if (t < start_ || (last_requested_ && t < *last_requested_))
            return failure("原生音频取样时间倒退", "Source audio sampling time moved backward");
        // Past the end of the input the answer is silence. A source without any frames ends at its
        // start and is answered here as well.
        if (input_end_ && t >= *input_end_) {
            last_requested_ = t;
            return Answer(StereoFrame{});
        }
        // No grid position can be worked out before the first non-empty block has set the origin.
        if (!origin_) {
            BRIVANTA_TRY_VOID(feed(source));
            continue;
        }
        last_requested_ = t;
        if (t < *origin_) return Answer(StereoFrame{});
        const WideFrameCount exact = static_cast<WideFrameCount>((t - *origin_).count()) * grid_;
        if (exact / kNanos > std::numeric_limits<std::uint64_t>::max())
            return failure("原生音频定位超出单次预算", "Source audio seeking exceeded its work budget");
        // Splits the position into a grid frame and the part after it: 1 ms past the origin at
        // 44,100 Hz is 44.1, so frame 44 with fraction 0.1.
        const auto r = static_cast<std::uint64_t>(exact / kNanos);
        const double fraction = static_cast<double>(static_cast<std::uint64_t>(exact % kNanos)) / 1e9;
        for (int pulls = 0; pulls < kPullsPerPass; ++pulls) {
            while (ring_.size() >= 2 && ring_[1].first <= r) ring_.pop_front();
            if (!ring_.empty() && ring_.front().first == r) {
                // An exact hit needs no right neighbour, so nothing more is pulled for it.
                if (fraction == 0) return Answer(ring_.front().second);
                if (ring_.size() >= 2) return Answer(lerp_stereo_frame(ring_[0].second, ring_[1].second, fraction));
                // The last converted frame has no right neighbour and is used as it is.
                if (drained_) return Answer(ring_.front().second);
            } else if (ring_.empty()) {
                if (drained_) return Answer(StereoFrame{});
            } else if (drained_) {
                // The converter ended short of the requested frame; its last frame is held until
                // the input's end, after which silence is returned above.
                return Answer(ring_.back().second);
            }
            BRIVANTA_TRY(const bool hungry, pull());
            if (hungry) BRIVANTA_TRY_VOID(feed(source));
        }
    }
    return failure("原生音频定位超出单次预算", "Source audio seeking exceeded its work budget");
}

}  // namespace brivanta::recording
