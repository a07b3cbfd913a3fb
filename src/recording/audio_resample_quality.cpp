/*
 * Streams stereo audio from one sample rate to another by computing each output frame from its
 * exact position in the input. Pushing appends cleaned frames to a queue, and pulling makes the
 * frames whose input has arrived, then drops queued input that later output cannot reach.
 * Positions are derived from absolute 64-bit frame counters with 128-bit products, so no rounding
 * error builds up over a long stream. Finishing fixes the total output length; after that the last
 * input frame stands in for anything beyond the end.
 */
#include "recording/audio_resample_quality.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace brivanta::recording {

namespace {

constexpr std::uint32_t kMinRate = 8'000;
constexpr std::uint32_t kMaxRate = 384'000;
constexpr std::size_t kQueueLimit = 12'000;
constexpr std::size_t kCallLimit = 4'800;
constexpr std::uint64_t kPhases = 1'024;
constexpr std::uint64_t kTaps = 64;
// The 64 taps cover the 31 frames before the whole input position, that frame itself and the 32
// after it.
constexpr std::uint64_t kHalf = 31;  // taps before the exact position
using Wide = WideFrameCount;

core::Error failure(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

bool rate_ok(std::uint32_t rate) { return rate >= kMinRate && rate <= kMaxRate; }

core::Error rate_failure() { return failure("重采样采样率必须为 8–384 kHz", "Resampler rates must be 8–384 kHz"); }

// Hann-windowed sinc phases, each scaled to unit gain at DC.
core::Result<std::vector<double>> build_filter(std::uint32_t in, std::uint32_t out) {
    // Cutoff in cycles per input sample: 48 kHz to 24 kHz gives 0.47 × 0.5 = 0.235, and converting
    // upwards gives 0.47. Lowering it with the output rate removes what that rate cannot carry and
    // would fold back as aliasing.
    const double fc = 0.47 * std::min(static_cast<double>(out) / in, 1.0);
    std::vector<double> taps(kPhases * kTaps);
    for (std::uint64_t p = 0; p < kPhases; ++p) {
        double sum = 0;
        for (std::uint64_t j = 0; j < kTaps; ++j) {
            // Signed distance of this tap from the exact position: for phase 512 it runs from
            // -31.5 to 31.5.
            const double h = static_cast<double>(j) - static_cast<double>(kHalf) - static_cast<double>(p) / kPhases;
            double tap = 0;
            // At phase 0 the last tap has distance 32, where the window has reached zero, so it
            // stays 0.
            if (std::abs(h) < 32) {
                const double window = (1 + std::cos(std::numbers::pi * h / 32)) / 2;
                // The sinc formula divides by zero at distance 0; its limit there is 2 × fc.
                const double sinc = std::abs(h) < 1e-12 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * h) / (std::numbers::pi * h);
                tap = window * sinc;
            }
            taps[p * kTaps + j] = tap;
            sum += tap;
        }
        // The sum is the divisor below, so one near zero or not finite would spoil the whole
        // phase.
        if (!std::isfinite(sum) || std::abs(sum) <= 0x1p-52) return std::unexpected(failure("重采样滤波器无效", "Invalid resampler filter"));
        // Each phase now sums to 1, so a constant signal keeps its level whichever phase is used.
        for (std::uint64_t j = 0; j < kTaps; ++j) taps[p * kTaps + j] /= sum;
    }
    return taps;
}

}  // namespace

core::Result<StereoResampler> StereoResampler::create(std::uint32_t input_rate, std::uint32_t output_rate, bool quality) {
    StereoResampler resampler;
    resampler.queue_.reserve(kQueueLimit);
    // The new object's rates are 0, which no accepted rate equals, so this first call takes the
    // changed branch.
    if (auto set = resampler.reconfigure(input_rate, output_rate, quality); !set) return std::unexpected(set.error());
    return resampler;
}

core::Result<void> StereoResampler::reconfigure(std::uint32_t input_rate, std::uint32_t output_rate, bool quality) {
    if (!rate_ok(input_rate) || !rate_ok(output_rate)) return std::unexpected(rate_failure());
    const bool changed = input_rate != in_ || output_rate != out_ || quality != quality_;
    if (changed) {
        // Built in a local first, so that a failed build returns before any member changes. It
        // stays empty for equal rates or linear mode, and the other methods read an empty filter
        // as "no filter".
        std::vector<double> taps;
        if (input_rate != output_rate && quality) {
            auto built = build_filter(input_rate, output_rate);
            if (!built) return std::unexpected(built.error());
            taps = std::move(*built);
        }
        filter_ = std::move(taps);
        in_ = input_rate;
        out_ = output_rate;
        quality_ = quality;
    }
    // Runs even when nothing changed, so the call also serves as a restart.
    clear();
    return core::ok();
}

void StereoResampler::clear() {
    queue_.clear();
    base_ = consumed_ = produced_ = total_ = 0;
    first_.reset();
    last_.reset();
    ended_ = false;
}

core::Result<std::size_t> StereoResampler::push(std::span<const StereoFrame> frames) {
    if (frames.empty()) return std::size_t{0};
    if (ended_) return std::unexpected(failure("重采样输入已经结束", "Resampler input is already finished"));
    // A full queue makes n zero: nothing is taken until a pull has freed room.
    const std::size_t n = std::min({frames.size(), kQueueLimit - queue_.size(), kCallLimit});
    if (consumed_ > std::numeric_limits<std::uint64_t>::max() - n) {
        return std::unexpected(failure("重采样输入帧数溢出", "Resampler input frame count overflow"));
    }
    if (n == 0) return std::size_t{0};
    for (std::size_t i = 0; i < n; ++i) queue_.push_back({finite_or_zero(frames[i].left), finite_or_zero(frames[i].right)});
    // Kept apart from the queue, like last_, because input() needs both edge frames after the
    // queue has dropped them.
    if (!first_) first_ = queue_[queue_.size() - n];
    last_ = queue_.back();
    consumed_ += n;
    return n;
}

// The length depends on all input pushed: 441 frames from 44.1 to 48 kHz give 480. An overflow
// returns before ended_ is set.
core::Result<void> StereoResampler::finish() {
    if (ended_) return core::ok();
    const Wide total = scaled_half_up(consumed_, out_, in_);
    if (total > std::numeric_limits<std::uint64_t>::max()) {
        return std::unexpected(failure("重采样输出帧数溢出", "Resampler output frame count overflow"));
    }
    total_ = static_cast<std::uint64_t>(total);
    ended_ = true;
    return core::ok();
}

// How far past the exact input position output frame `f` reads.
std::uint64_t StereoResampler::lookahead(std::uint64_t f) const {
    if (in_ == out_) return 0;
    // The last of the 64 taps reads input m - 31 + 63, which is m + 32.
    if (!filter_.empty()) return 32;
    // Linear mode needs the following frame just when the position falls between two frames.
    return static_cast<Wide>(f) * in_ % out_ != 0 ? 1 : 0;
}

// The furthest index read must already be pushed. With the filter, 48 to 24 kHz, output 10 sits at
// input 20 and reads up to 52, so it waits for 53 frames.
bool StereoResampler::next_needs_more_input(std::uint64_t f) const {
    const Wide m = static_cast<Wide>(f) * in_ / out_;
    return m + lookahead(f) >= consumed_;
}

// The output the input pushed so far accounts for, before the end is known.
std::uint64_t StereoResampler::available_output() const {
    const Wide n = scaled_half_up(consumed_, out_, in_);
    return n > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                          : static_cast<std::uint64_t>(n);
}

// Before the start the first frame stands (no fade-in from silence), past the end the last one.
StereoFrame StereoResampler::input(std::int64_t k) const {
    if (k < 0) return first_.value_or(StereoFrame{});
    const auto index = static_cast<std::uint64_t>(k);
    if (index >= consumed_) return last_.value_or(StereoFrame{});
    if (index < base_) return {};
    // base_ is the stream index of queue_[0], and base_ plus the queue's size equals consumed_.
    return queue_[static_cast<std::size_t>(index - base_)];
}

// Position is counted in units of 1/out_ input frames, split into whole frame m and remainder r.
// From 44.1 to 48 kHz, output 1 has m = 0 and r = 44,100: a linear weight of 0.91875, or filter
// phase 940.
StereoFrame StereoResampler::output(std::uint64_t f) const {
    const Wide position = static_cast<Wide>(f) * in_;
    const auto m = static_cast<std::int64_t>(position / out_);
    if (in_ == out_) return input(m);
    const auto r = static_cast<std::uint64_t>(position - static_cast<Wide>(m) * out_);
    if (filter_.empty()) {
        const double a = static_cast<double>(r) / out_;
        const StereoFrame x0 = input(m), x1 = input(m + 1);
        return {clamped_sample(x0.left * (1 - a) + x1.left * a), clamped_sample(x0.right * (1 - a) + x1.right * a)};
    }
    // r is below out_, so the phase stays below 1,024. It is rounded down to the nearest stored
    // phase.
    const std::uint64_t p = r * kPhases / out_;
    const double* taps = filter_.data() + p * kTaps;
    double left = 0, right = 0;
    for (std::uint64_t j = 0; j < kTaps; ++j) {
        const StereoFrame x = input(m - static_cast<std::int64_t>(kHalf) + static_cast<std::int64_t>(j));
        left += taps[j] * x.left;
        right += taps[j] * x.right;
    }
    return {clamped_sample(left), clamped_sample(right)};
}

// Drops input that precedes what the next output reads, so it must run after produced_ has moved
// on.
void StereoResampler::discard_input() {
    if (ended_ && produced_ == total_) {
        queue_.clear();
        base_ = consumed_;
        return;
    }
    const Wide position = static_cast<Wide>(produced_) * in_ / out_;
    const std::uint64_t back = filter_.empty() ? 0 : kHalf;
    // The filter looks back 31 frames: with the next output at input 200, frames from 169 stay.
    // Capping at consumed_ matters when the next position lies beyond the input so far.
    const std::uint64_t keep = position <= back ? 0 : static_cast<std::uint64_t>(std::min<Wide>(position - back, consumed_));
    if (keep <= base_) return;
    const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(keep - base_, queue_.size()));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(drop));
    base_ += drop;
}

core::Result<StreamBlock> StereoResampler::pull(std::size_t frames) {
    if (frames < 1 || frames > kCallLimit) {
        return std::unexpected(failure("重采样输出请求超出范围", "Resampler output request is out of range"));
    }
    if (produced_ > std::numeric_limits<std::uint64_t>::max() - frames) {
        return std::unexpected(failure("重采样输出帧数溢出", "Resampler output frame count overflow"));
    }
    StreamBlock block;
    block.first_frame = produced_;
    block.frames.reserve(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint64_t f = produced_ + i;
        // Before the end a frame must lie within the output length so far and have all its input.
        // After the end the length alone decides, since input() repeats the last frame.
        if (ended_ ? f >= total_ : f >= available_output() || next_needs_more_input(f)) break;
        block.frames.push_back(output(f));
    }
    produced_ += block.frames.size();
    discard_input();
    // Judged for the frame after this block, so a caller learns at once that another pull would
    // give nothing.
    block.needs_input = !ended_ && (produced_ >= available_output() || next_needs_more_input(produced_));
    block.drained = ended_ && produced_ == total_;
    return block;
}

}  // namespace brivanta::recording
