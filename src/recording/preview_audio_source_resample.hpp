#pragma once
// Converted sampling of one preview source: its decoded blocks are fed in time order, gaps filled
// with silence and overlaps skipped, through the quality resampler from the source's own rate to
// the mixing grid, and the frame at a steadily increasing media time is read from the output.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

#include "core/error.hpp"
#include "recording/audio_resample_quality.hpp"
#include "recording/preview_track_decoder.hpp"

namespace brivanta::recording {

class SourceResampler {
public:
    static core::Result<SourceResampler> create(std::uint32_t native_rate, std::uint32_t grid_rate, std::uint32_t channels);

    std::uint32_t grid_rate() const { return grid_; }
    // Empties the converter for a source prepared anew at `start`.
    core::Result<void> reset(std::chrono::nanoseconds start);
    // The grid frame at media time `seconds`; none when the work was superseded.
    core::Result<std::optional<StereoFrame>> sample(PreviewTrackDecoder& source, double seconds, const Superseded& superseded);

private:
    struct CurrentBlock {
        std::uint64_t frames = 0;
        std::uint64_t offset = 0;
        std::chrono::nanoseconds time{0};
    };

    SourceResampler(StereoResampler converter, std::uint32_t native, std::uint32_t grid, std::uint32_t channels)
        : converter_(std::move(converter)), native_(native), grid_(grid), channels_(channels) {}

    // True when the converter gave nothing and wants input.
    core::Result<bool> pull();
    core::Result<void> feed(PreviewTrackDecoder& source);
    core::Result<void> consumed(PreviewTrackDecoder& source, const DecodedBlock& block, std::uint64_t offset, std::uint64_t frames,
                                std::uint64_t count);

    StereoResampler converter_;
    std::deque<std::pair<std::uint64_t, StereoFrame>> ring_;  // (output index, frame)
    std::chrono::nanoseconds start_{0};
    std::optional<std::chrono::nanoseconds> origin_;
    std::optional<std::chrono::nanoseconds> latest_consumed_;
    std::optional<std::chrono::nanoseconds> input_end_;
    std::optional<std::chrono::nanoseconds> last_requested_;
    std::optional<CurrentBlock> current_;
    std::uint32_t native_;
    std::uint32_t grid_;
    std::uint32_t channels_;
    bool drained_ = false;
    std::uint64_t front_offset_ = 0;
    std::uint64_t pushed_ = 0;  // input frames since the converter was emptied
};

}  // namespace brivanta::recording
