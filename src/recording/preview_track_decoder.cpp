/*
 * Pulls decoded blocks from a source callback into a queue and answers the stereo value at a media
 * time by blending two neighbouring frames. sample() drives it: it drops blocks that end before
 * the time asked, and reads on when the queue is empty or the frame to blend with lies in a block
 * not yet decoded. A dropped block is gone, so the times asked for must not go back unless reset()
 * is called and the source is moved too.
 */
#include "recording/preview_track_decoder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::recording {

using std::chrono::nanoseconds;

namespace {

// Each pass of sample() drops a block, reads one or answers, so this bounds the work when a source
// keeps giving empty or too early blocks.
constexpr int kPassBudget = 4'096;
constexpr double kTimeSlack = 2e-9;  // seconds: the rounding of two block times
float mixed(double a, double b, double x) {
    const double v = a * (1 - x) + b * x;
    return std::isfinite(v) ? clamped_sample(v) : 0.0f;
}

std::uint64_t frames_of(const DecodedBlock& block, std::uint32_t channels) { return block.samples.size() / channels; }

double seconds_of(nanoseconds t) { return static_cast<double>(t.count()) / 1e9; }

}  // namespace

core::Result<nanoseconds> source_frame_time(nanoseconds block_time, std::uint64_t frame, std::uint32_t rate) {
    const auto overflow = [] { return core::Error::bad_input({"原生音频 PTS 溢出", "Source audio PTS overflow"}); };
    if (rate == 0) return overflow();
    const std::uint64_t whole = frame / rate;
    // Scaling only the remainder keeps the product within 64 bits, as it stays below rate × 10^9.
    // Frame 72,000 at 48,000 Hz gives whole = 1 and a rest of 24,000 frames, which is 500,000,000
    // ns.
    const std::uint64_t rest_ns = frame % rate * 1'000'000'000 / rate;
    constexpr auto max = std::numeric_limits<nanoseconds::rep>::max();
    if (whole > static_cast<std::uint64_t>(max / 1'000'000'000)) return overflow();
    const auto offset = static_cast<nanoseconds::rep>(whole * 1'000'000'000 + rest_ns);
    if (block_time.count() > max - offset) return overflow();
    return block_time + nanoseconds(offset);
}

StereoFrame lerp_stereo_frame(StereoFrame a, StereoFrame b, double x) {
    return {mixed(a.left, b.left, x), mixed(a.right, b.right, x)};
}

core::Result<PreviewTrackDecoder> PreviewTrackDecoder::create(std::uint32_t native_rate, std::uint32_t channels, BlockSource source) {
    if (native_rate == 0) return core::Error::bad_input({"原生音频 PTS 溢出", "Source audio PTS overflow"});
    if (channels != 1 && channels != 2) return core::Error::bad_input({"前级仅接受单声道或立体声", "Source conversion requires mono or stereo"});
    return PreviewTrackDecoder(native_rate, channels, std::move(source));
}

// Leaves the source callback where it stands; moving it is up to the caller. Clearing the end flag
// lets sample() read again after an end.
void PreviewTrackDecoder::reset() {
    queue_.clear();
    decoded_end_ = nanoseconds(0);
    end_of_stream_ = false;
}

core::Result<void> PreviewTrackDecoder::decode_block() {
    BRIVANTA_TRY(auto block, source_());
    if (!block) {
        end_of_stream_ = true;
        return core::ok();
    }
    // At most two seconds a block, 192,000 floats for 48 kHz stereo, and no partial frame, which
    // frame() relies on.
    if (block->samples.size() > static_cast<std::uint64_t>(rate_) * channels_ * 2 || block->samples.size() % channels_ != 0)
        return core::Error::budget({"音频解码块超过缓冲限制", "Decoded audio exceeds the buffer limit"});
    // An empty block is skipped and is not the end; only an absent one is.
    if (block->samples.empty()) return core::ok();
    block->time = std::max(block->time, nanoseconds(0));
    auto end = source_frame_time(block->time, frames_of(*block, channels_), rate_);
    if (!end) return core::Error::bad_input({"音频媒体时间溢出", "Audio media time overflow"});
    // A block that overlaps an earlier one must not move the end back.
    decoded_end_ = std::max(decoded_end_, *end);
    queue_.push_back(std::move(*block));
    return core::ok();
}

StereoFrame PreviewTrackDecoder::frame(const DecodedBlock& block, std::uint64_t index) const {
    const float left = block.samples[static_cast<std::size_t>(index * channels_)];
    return {left, channels_ == 2 ? block.samples[static_cast<std::size_t>(index * 2 + 1)] : left};
}

core::Result<std::optional<StereoFrame>> PreviewTrackDecoder::sample(double seconds, const Superseded& superseded) {
    for (int pass = 0; pass < kPassBudget; ++pass) {
        if (superseded()) return std::optional<StereoFrame>{};
        if (queue_.empty()) {
            // Past the last block the answer is silence, not an error.
            if (end_of_stream_) return std::optional<StereoFrame>{StereoFrame{}};
            BRIVANTA_TRY_VOID(decode_block());
            continue;
        }
        const DecodedBlock& front = queue_.front();
        const std::uint64_t f = frames_of(front, channels_);
        // The position in frames within the block: 0.25 s into a block at 48,000 Hz is frame
        // 12,000.
        double p = rate_ * (seconds - seconds_of(front.time));
        // Block times are whole nanoseconds: a block that continues the last one may start up to
        // a nanosecond after the time its first frame stands for, which is not silence before it.
        if (p < 0 && p >= -kTimeSlack * rate_) p = 0;
        // The block stays queued, since later times will reach it.
        if (p < 0) return std::optional<StereoFrame>{StereoFrame{}};
        if (p >= static_cast<double>(f)) {
            queue_.pop_front();
            continue;
        }
        const auto i = static_cast<std::uint64_t>(p);
        const double fraction = p - static_cast<double>(i);
        // The block's last frame blends with the first frame of the next block, so that one is
        // read first. The pass then starts over, because the read may have given an empty block or
        // the end.
        if (i + 1 >= f && queue_.size() == 1 && !end_of_stream_) {
            BRIVANTA_TRY_VOID(decode_block());
            if (superseded()) return std::optional<StereoFrame>{};
            continue;
        }
        // The next block continues this one only when it starts within one and a half frames of
        // where this one ends; across a gap the last frame is held.
        const DecodedBlock* next = nullptr;
        if (queue_.size() > 1) {
            // At 48,000 Hz, 1,024 frames from time 0 end at about 21.333 ms, and the next block
            // must start within 31.25 µs of that.
            const double expected = seconds_of(front.time) + static_cast<double>(f) / rate_;
            if (std::abs(seconds_of(queue_[1].time) - expected) < 1.5 / rate_) next = &queue_[1];
        }
        const StereoFrame a = frame(front, i);
        // Without a follower b equals a, so the blend holds a at every fraction.
        const StereoFrame b = i + 1 < f ? frame(front, i + 1) : next != nullptr ? frame(*next, 0) : a;
        return std::optional<StereoFrame>{lerp_stereo_frame(a, b, fraction)};
    }
    return core::Error::budget({"音频定位未能取得有效样本", "Audio seeking produced no usable samples"});
}

}  // namespace brivanta::recording
