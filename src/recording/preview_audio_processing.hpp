#pragma once
// How the preview's sound turns a playback rate into sound. Plain: every source is sampled
// directly at the device rate, pitch following the rate. Rate processing: the sources meet on a
// common grid, and the mix is resampled with the quality filter as if it had been recorded at
// rate × grid; pitch follows the rate, 0.5 to 2. Pitch preserving: the mix at 48 kHz is
// time-stretched, keeping the pitch, at the six rates the stretch offers.
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "recording/audio_resample_quality.hpp"
#include "recording/audio_time_stretch.hpp"

namespace brivanta::recording {

inline constexpr std::uint32_t kPreviewGridRate = 48'000;
inline constexpr std::size_t kPreviewMaxRequest = 19'200;  // 384 kHz ÷ 20: the largest 50 ms fill

// Why the modes cannot play at `rate`; none when they can (always without a mode).
std::optional<core::BilingualText> processing_rate_refusal(bool pitch_preserving, bool rate_processing, double rate);

// The grid the sources are mixed at for these modes.
core::Result<std::uint32_t> preview_grid_rate(bool pitch_preserving, bool rate_processing, double rate, std::uint32_t device_rate,
                                              std::uint32_t highest_native_rate);

// The rate the mix is taken to have when it is resampled to the device.
core::Result<std::uint32_t> plan_preview_audio_processing(bool pitch_preserving, bool rate_processing, double rate,
                                                          std::uint32_t grid_rate);

// The mixed sources as the chain reads them, one grid frame at a time.
class PreviewMixInput {
public:
    enum class Outcome : std::uint8_t { frame, finished, interrupted };
    struct Mixed {
        Outcome outcome = Outcome::frame;
        StereoFrame frame;
    };
    virtual ~PreviewMixInput() = default;
    // The mix at media time `t`; finished once every source has ended there.
    virtual core::Result<Mixed> mix_at(std::chrono::nanoseconds t) = 0;
    // The furthest end of what the sources decoded, none when nothing counts yet.
    virtual std::optional<std::chrono::nanoseconds> furthest_decoded_end() const = 0;
};

struct ProcessedAudio {
    std::vector<StereoFrame> frames;
    std::chrono::nanoseconds media_end{0};  // the media time after the last frame
    bool drained = false;
};

class PreviewAudioChain {
public:
    // None without a mode.
    static core::Result<std::optional<PreviewAudioChain>> build(bool pitch_preserving, bool rate_processing, double rate,
                                                                std::uint32_t device_rate, std::uint32_t grid_rate,
                                                                std::chrono::nanoseconds start);
    // Up to `frames` (1 to 19,200) device frames; none when the pull was interrupted.
    core::Result<std::optional<ProcessedAudio>> pull(PreviewMixInput& input, std::size_t frames);

private:
    PreviewAudioChain(StereoResampler resampler, std::optional<TimeStretcher> stretch) : output_(std::move(resampler)), stretch_(std::move(stretch)) {}

    // false when interrupted.
    core::Result<bool> refill(PreviewMixInput& input);
    core::Result<void> finish_output();

    StereoResampler output_;
    std::optional<TimeStretcher> stretch_;
    std::vector<StereoFrame> mixed_;
    std::size_t mixed_read_ = 0;
    std::vector<StereoFrame> stretched_;
    std::size_t stretched_read_ = 0;
    std::chrono::nanoseconds origin_{0};
    double rate_ = 1.0;
    std::uint64_t input_frames_ = 0;
    std::uint32_t device_rate_ = 0;
    std::uint32_t grid_rate_ = 0;
    bool input_finished_ = false;
    bool resampler_finished_ = false;
    bool stretch_exhausted_ = false;
};

// The media time of grid frame `index` after `origin`, exact to the nanosecond.
std::chrono::nanoseconds grid_frame_time(std::chrono::nanoseconds origin, std::uint64_t index, std::uint32_t grid_rate);

}  // namespace brivanta::recording
