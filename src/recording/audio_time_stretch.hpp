#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "recording/audio_stream_block.hpp"

namespace brivanta::recording {

// Plays stereo audio faster or slower without changing its pitch (waveform-similarity
// overlap-add): the output is made in hops of 480 frames, each cross-fading from the continuation
// of the input segment used last to a new segment, searched near where the rate puts the
// playback, whose waveform best matches what fades out. Input is pushed in slices and output
// pulled in blocks, with bounded memory: at most 12,000 queued input frames, 480 pending output
// frames. A value owned by one thread.
class TimeStretcher {
public:
    // 0.5, 0.75, 1, 1.25, 1.5 or 2 exactly.
    static core::Result<TimeStretcher> create(double rate);

    // How many of `frames` were taken (at most 4,800, and what the queue has room for); the
    // caller pushes the rest later.
    core::Result<std::size_t> push(std::span<const StereoFrame> frames);
    // Marks the end of the input; the output is then input length × den / num frames long.
    core::Result<void> finish();
    // Up to `frames` (1 to 4,800) output frames; at most 8 hops are made per call, so a block may
    // be short while more can still come.
    core::Result<StreamBlock> pull(std::size_t frames);

private:
    TimeStretcher(std::uint64_t num, std::uint64_t den) : num_(num), den_(den) {}

    StereoFrame input(std::uint64_t index) const;
    std::uint64_t ideal_position() const;
    bool can_hop() const;
    bool make_hop();
    std::optional<double> similarity(std::uint64_t start, std::uint32_t step) const;
    std::uint64_t best_start() const;
    void discard_input();

    std::uint64_t num_;
    std::uint64_t den_;
    std::deque<StereoFrame> queue_;
    std::uint64_t base_ = 0;
    std::uint64_t input_total_ = 0;
    std::deque<StereoFrame> pending_;
    std::vector<StereoFrame> tail_ = std::vector<StereoFrame>(480);
    std::uint64_t synthesised_ = 0;
    std::uint64_t returned_ = 0;
    bool has_segment_ = false;
    bool ended_ = false;
    std::uint64_t total_ = 0;
};

}  // namespace brivanta::recording
