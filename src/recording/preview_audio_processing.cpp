/*
 * Produces device frames from a mix that is sampled on a grid of media times. Each pull asks the
 * output resampler first and works backward when it is hungry: it is fed from the time-stretched
 * buffer if there is a stretcher, otherwise straight from the mixed buffer, and the mixed buffer
 * is refilled from the input once it is used up. The end of input travels the same path, finishing
 * the stretcher before the resampler. Buffers and read offsets persist between pulls, so a chain
 * continues where the last pull ended. The functions before it choose and check the grid and the
 * effective rate it is built with.
 */
#include "recording/preview_audio_processing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace brivanta::recording {

using std::chrono::nanoseconds;

namespace {

constexpr std::uint32_t kLowestRate = 8'000;
constexpr std::uint32_t kHighestRate = 384'000;
// Bounds the work of one pull, which may therefore return fewer frames than asked for without
// being drained.
constexpr int kPullPasses = 32;
// The largest request, 19,200 frames, takes at least four passes of this size.
constexpr std::size_t kPullFrames = 4'800;
// 10 ms of mix at the 48 kHz grid.
constexpr std::size_t kRefillFrames = 480;

core::Error failure(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

// NaN fails both comparisons and so counts as out of range.
bool in_range(double rate) { return rate >= kLowestRate && rate <= kHighestRate; }

}  // namespace

std::optional<core::BilingualText> processing_rate_refusal(bool pitch_preserving, bool rate_processing, double rate) {
    // Without a mode the rate is not looked at, not even for NaN.
    if (!pitch_preserving && !rate_processing) return std::nullopt;
    if (!std::isfinite(rate) || rate < 0.5 || rate > 2.0)
        return core::BilingualText{"此音频处理模式支持 0.5–2 倍速", "This audio processing mode supports rates from 0.5 to 2"};
    // Exact comparison works because all six rates are exact in binary. A rate of 1.1 is refused
    // here but passes with rate processing alone.
    constexpr std::array kPitchRates{2.0, 1.5, 1.25, 1.0, 0.5, 0.75};
    if (pitch_preserving && std::ranges::find(kPitchRates, rate) == kPitchRates.end())
        return core::BilingualText{"不支持此保调倍率", "Unsupported pitch-preserving playback rate"};
    return std::nullopt;
}

core::Result<std::uint32_t> preview_grid_rate(bool pitch_preserving, bool rate_processing, double rate, std::uint32_t device_rate,
                                              std::uint32_t highest_native_rate) {
    if (auto refused = processing_rate_refusal(pitch_preserving, rate_processing, rate)) return core::Error::bad_input(*refused);
    // Pitch preserving takes precedence when both modes are set, and it stays on the fixed grid.
    if (!rate_processing || pitch_preserving) return kPreviewGridRate;
    if (!in_range(device_rate) || !in_range(highest_native_rate))
        return failure("音频网格采样率超出范围", "Audio grid sample rate is out of range");
    // Fine enough for the device at this rate, but never finer than the finest source has.
    const double wanted = std::ceil(static_cast<double>(device_rate) / rate);
    const auto limited = static_cast<std::uint32_t>(std::min(wanted, static_cast<double>(highest_native_rate)));
    // Rounds up to a multiple of four and never goes below 48,000. Device 48,000 at rate 0.9 wants
    // 53,334 frames a second; with a 96,000 Hz source that becomes 53,336, with a 44,100 Hz source
    // the limit applies and the grid is 48,000.
    const std::uint32_t grid = (std::max(kPreviewGridRate, limited) + 3) / 4 * 4;
    // Called for its check alone: a grid whose effective rate is out of range is not returned.
    BRIVANTA_TRY_VOID(plan_preview_audio_processing(pitch_preserving, rate_processing, rate, grid));
    return grid;
}

core::Result<std::uint32_t> plan_preview_audio_processing(bool pitch_preserving, bool rate_processing, double rate,
                                                          std::uint32_t grid_rate) {
    if (auto refused = processing_rate_refusal(pitch_preserving, rate_processing, rate)) return core::Error::bad_input(*refused);
    if (!in_range(grid_rate) || (pitch_preserving && grid_rate != kPreviewGridRate))
        return failure("音频处理网格不受支持", "Unsupported audio processing grid");
    // The stretcher has already changed the duration, so the resampler sees ordinary 48 kHz sound.
    if (pitch_preserving) return kPreviewGridRate;
    // Rate 1.5 on a 48,000 grid gives 72,000. Resampling that to a 48,000 Hz device leaves two
    // output frames for every three mixed ones, which is what speeds up the sound.
    const double effective = std::round(rate * grid_rate);
    if (!std::isfinite(effective) || !in_range(effective))
        return failure("有效音频采样率超出范围", "Effective audio sample rate is out of range");
    return static_cast<std::uint32_t>(effective);
}

nanoseconds grid_frame_time(nanoseconds origin, std::uint64_t index, std::uint32_t grid_rate) {
    // Whole seconds are split off because index × 1,000,000,000 would overflow 64 bits on a long
    // run. Index 72,000 at 48,000 gives 1 s plus 24,000 frames, or 1.5 s; fractions of a
    // nanosecond are cut off. The grid rate must not be zero.
    const std::uint64_t whole = index / grid_rate;
    const std::uint64_t rest = index % grid_rate * 1'000'000'000ull / grid_rate;
    return origin + nanoseconds(static_cast<nanoseconds::rep>(whole * 1'000'000'000ull + rest));
}

core::Result<std::optional<PreviewAudioChain>> PreviewAudioChain::build(bool pitch_preserving, bool rate_processing, double rate,
                                                                        std::uint32_t device_rate, std::uint32_t grid_rate,
                                                                        nanoseconds start) {
    if (!pitch_preserving && !rate_processing) return std::optional<PreviewAudioChain>();
    // Checks the modes, rate and grid before any converter is created.
    BRIVANTA_TRY(const std::uint32_t effective, plan_preview_audio_processing(pitch_preserving, rate_processing, rate, grid_rate));
    std::optional<TimeStretcher> stretch;
    if (pitch_preserving) {
        BRIVANTA_TRY(auto made, TimeStretcher::create(rate));
        stretch = std::move(made);
    }
    BRIVANTA_TRY(auto resampler, StereoResampler::create(effective, device_rate, rate_processing));
    PreviewAudioChain chain(std::move(resampler), std::move(stretch));
    chain.origin_ = start;
    chain.rate_ = rate;
    chain.device_rate_ = device_rate;
    chain.grid_rate_ = grid_rate;
    return std::optional(std::move(chain));
}

core::Result<void> PreviewAudioChain::finish_output() {
    // Pull can reach this on several passes, so the resampler is told about the end only once.
    if (resampler_finished_) return core::ok();
    resampler_finished_ = true;
    return output_.finish();
}

// Adds up to 480 frames to the mix. When interrupted, the frames already mixed stay and
// input_frames_ still counts them, so the next call resumes at the first missing frame.
core::Result<bool> PreviewAudioChain::refill(PreviewMixInput& input) {
    for (std::size_t n = 0; n < kRefillFrames && !input_finished_; ++n) {
        // The time comes from the frame index rather than from adding up steps, so rounding does
        // not accumulate.
        BRIVANTA_TRY(const auto mixed, input.mix_at(grid_frame_time(origin_, input_frames_, grid_rate_)));
        if (mixed.outcome == PreviewMixInput::Outcome::interrupted) return false;
        if (mixed.outcome == PreviewMixInput::Outcome::finished) {
            input_finished_ = true;
            break;
        }
        if (input_frames_ == std::numeric_limits<std::uint64_t>::max())
            return failure("音频输入帧数溢出", "Audio input frame count overflow");
        mixed_.push_back(mixed.frame);
        ++input_frames_;
    }
    return true;
}

core::Result<std::optional<ProcessedAudio>> PreviewAudioChain::pull(PreviewMixInput& input, std::size_t frames) {
    if (frames < 1 || frames > kPreviewMaxRequest)
        return failure("音频处理输出请求超出范围", "Audio processing output request is out of range");
    ProcessedAudio out;
    out.frames.reserve(frames);
    std::uint64_t output_position = 0;
    for (int pass = 0; pass < kPullPasses; ++pass) {
        BRIVANTA_TRY(auto block, output_.pull(std::min(frames - out.frames.size(), kPullFrames)));
        if (block.first_frame > std::numeric_limits<std::uint64_t>::max() - block.frames.size())
            return failure("音频输出帧数溢出", "Audio output frame count overflow");
        // The resampler's absolute position, not the count of this pull; the media time below is
        // derived from it.
        output_position = block.first_frame + block.frames.size();
        out.frames.insert(out.frames.end(), block.frames.begin(), block.frames.end());
        out.drained = block.drained;
        if (block.drained || out.frames.size() == frames) break;
        // The resampler still has output to give, so it is asked again before anything is fed.
        if (!block.needs_input) continue;
        const auto feed = [](auto& into, std::vector<StereoFrame>& buffer, std::size_t& read) -> core::Result<void> {
            BRIVANTA_TRY(const std::size_t taken, into.push(std::span(buffer).subspan(read)));
            // The resampler or stretcher may take fewer frames than offered; the rest stays in the
            // buffer for a later pass.
            read += taken;
            return core::ok();
        };
        if (!stretch_) {
            if (mixed_read_ < mixed_.size()) BRIVANTA_TRY_VOID(feed(output_, mixed_, mixed_read_));
        } else if (stretched_read_ < stretched_.size()) {
            BRIVANTA_TRY_VOID(feed(output_, stretched_, stretched_read_));
        } else {
            // Everything stretched has been handed over, so the buffer can be replaced. New
            // stretched frames wait in it until a later pass feeds them to the resampler.
            stretched_.clear();
            stretched_read_ = 0;
            if (stretch_exhausted_) {
                BRIVANTA_TRY_VOID(finish_output());
            } else {
                BRIVANTA_TRY(auto stretched, stretch_->pull(kPullFrames));
                stretch_exhausted_ = stretched.drained;
                stretched_ = std::move(stretched.frames);
                // Mixed frames go to the stretcher only when it returned nothing and asks for
                // more; otherwise its own output is passed on first.
                if (stretched_.empty() && !stretch_exhausted_ && stretched.needs_input && mixed_read_ < mixed_.size())
                    BRIVANTA_TRY_VOID(feed(*stretch_, mixed_, mixed_read_));
            }
        }
        if (mixed_read_ >= mixed_.size()) {
            mixed_.clear();
            mixed_read_ = 0;
            // With a stretcher the end is announced there, and the resampler is finished only
            // after the stretcher has drained. Finishing it here would cut off the stretched tail.
            if (input_finished_) {
                if (stretch_) BRIVANTA_TRY_VOID(stretch_->finish());
                else BRIVANTA_TRY_VOID(finish_output());
            } else {
                BRIVANTA_TRY(const bool refilled, refill(input));
                if (!refilled) return std::optional<ProcessedAudio>();
            }
        }
    }
    // Device frames become media time through the rate: 48,000 frames on a 48,000 Hz device at 1.5
    // cover 1.5 s of media.
    const double seconds = static_cast<double>(output_position) / device_rate_ * rate_;
    // Written as a negation so that NaN is refused too.
    if (!(seconds >= 0)) return failure("音频媒体时间无效", "Invalid audio media time");
    const double ns = seconds * 1e9;
    // Compared as doubles before the cast, since casting an out-of-range value is undefined.
    if (ns >= static_cast<double>(std::numeric_limits<nanoseconds::rep>::max() - origin_.count()))
        return failure("音频媒体时间溢出", "Audio media time overflow");
    nanoseconds end = origin_ + nanoseconds(static_cast<nanoseconds::rep>(ns));
    // Keeps the resampler's tail from reporting a time past the last mixed frame.
    if (input_finished_) end = std::min(end, grid_frame_time(origin_, input_frames_, grid_rate_));
    // Also held to what the sources have decoded, though never earlier than the chain's start.
    if (const auto decoded = input.furthest_decoded_end()) end = std::min(end, std::max(origin_, *decoded));
    out.media_end = end;
    return std::optional(std::move(out));
}

}  // namespace brivanta::recording
