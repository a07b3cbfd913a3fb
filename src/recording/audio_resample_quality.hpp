#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "recording/audio_stream_block.hpp"

namespace brivanta::recording {

// Converts interleaved stereo float audio from one sample rate to another as a stream: input is
// pushed in slices, output pulled in blocks, and only the input that future output still needs is
// kept (at most 12,000 frames). Equal rates copy; with the quality switch off the converter
// interpolates linearly, with it on it uses a 64-tap windowed-sinc filter in 1,024 phases whose
// cutoff sits just below the Nyquist frequency of the lower rate. A value owned by one thread.
class StereoResampler {
public:
    // Rates are 8,000 to 384,000 Hz.
    static core::Result<StereoResampler> create(std::uint32_t input_rate, std::uint32_t output_rate, bool quality);

    // Starts over, empty, at the new rates; the filter is rebuilt only when something changed and a
    // failure leaves the converter as it was.
    core::Result<void> reconfigure(std::uint32_t input_rate, std::uint32_t output_rate, bool quality);
    // How many of `frames` were taken (at most 4,800, and what the queue has room for); the caller
    // pushes the rest later.
    core::Result<std::size_t> push(std::span<const StereoFrame> frames);
    // Marks the end of the input; the output is then input length × output / input rate frames
    // long, rounded half up. Later calls change nothing.
    core::Result<void> finish();
    // Up to `frames` (1 to 4,800) output frames.
    core::Result<StreamBlock> pull(std::size_t frames);

private:
    StereoResampler() = default;

    std::uint64_t lookahead(std::uint64_t f) const;
    bool next_needs_more_input(std::uint64_t f) const;
    std::uint64_t available_output() const;
    StereoFrame input(std::int64_t k) const;
    StereoFrame output(std::uint64_t f) const;
    void discard_input();
    void clear();

    std::uint32_t in_ = 0;
    std::uint32_t out_ = 0;
    bool quality_ = false;
    std::vector<double> filter_;  // 1,024 phases × 64 taps; empty in copy and linear modes
    std::vector<StereoFrame> queue_;
    std::uint64_t base_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint64_t produced_ = 0;
    std::optional<StereoFrame> first_;
    std::optional<StereoFrame> last_;
    bool ended_ = false;
    std::uint64_t total_ = 0;
};

}  // namespace brivanta::recording
