/*
 * Changes playback speed without changing pitch by overlap-add: segments are copied at their
 * original speed from input positions spaced by the rate, and each is crossfaded with the
 * continuation of the one before. Pushing fills a queue, and pulling makes hops of up to 480
 * frames into a pending buffer and returns frames from it. Before a crossfade, a search around the
 * ideal position picks the start whose waveform best matches the fading tail. Finishing fixes the
 * output length and lets the remaining hops read silence past the end of the input. A rate of 1
 * skips all this and copies.
 */
#include "recording/audio_time_stretch.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::recording {

namespace {

constexpr std::size_t kQueueLimit = 12'000;
constexpr std::size_t kCallLimit = 4'800;
// Output frames of a full hop, and also the length of the crossfade and of the stored tail.
constexpr std::uint64_t kHop = 480;
constexpr std::uint64_t kSearch = 240;
constexpr int kHopsPerPull = 8;
constexpr double kTie = 1e-12;

// The rate as an exact fraction, so positions are computed in integers and do not drift.
struct Fraction {
    double rate;
    std::uint64_t num, den;
};
constexpr Fraction kRates[] = {{0.5, 1, 2}, {0.75, 3, 4}, {1.0, 1, 1}, {1.25, 5, 4}, {1.5, 3, 2}, {2.0, 2, 1}};

using Wide = WideFrameCount;

std::uint64_t saturated(Wide value) {
    return value > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                             : static_cast<std::uint64_t>(value);
}

core::Error failure(const char* zh, const char* en) { return core::Error::bad_input({zh, en}); }

}  // namespace

core::Result<TimeStretcher> TimeStretcher::create(double rate) {
    for (const Fraction& f : kRates) {
        // Exact comparison works because each listed rate is a sum of powers of two, which a
        // double holds exactly.
        if (f.rate == rate) return TimeStretcher(f.num, f.den);
    }
    return failure("不支持此保调倍率", "Unsupported pitch-preserving playback rate");
}

// Frames already dropped or not yet pushed read as silence, which lets the last segments run past
// the input's end.
StereoFrame TimeStretcher::input(std::uint64_t index) const {
    if (index < base_ || index - base_ >= queue_.size()) return {};
    return queue_[static_cast<std::size_t>(index - base_)];
}

// Where the rate puts the next segment in the input: after 480 output frames at 5/4 that is frame
// 600.
std::uint64_t TimeStretcher::ideal_position() const { return saturated(scaled_half_up(synthesised_, num_, den_)); }

// Tells whether one more hop can be made from what is queued; make_hop and pull's needs_input flag
// both rely on it.
bool TimeStretcher::can_hop() const {
    if (ended_) return synthesised_ < total_ && (num_ != den_ || !queue_.empty());
    if (num_ == den_) return !queue_.empty();
    // The first segment has no search: 480 frames to output and 480 for the tail.
    if (!has_segment_) return input_total_ >= 2 * kHop;
    // 1,200 is 240 frames of search, 480 of segment and 480 of tail, so even the latest candidate
    // finds its input complete.
    return scaled_half_up(synthesised_, num_, den_) + 1200 <= input_total_;
}

core::Result<std::size_t> TimeStretcher::push(std::span<const StereoFrame> frames) {
    if (frames.empty()) return std::size_t{0};
    if (ended_) return failure("音频伸缩输入已经结束", "Time-stretch input is already finished");
    // With the queue full n is 0, and the caller has to pull before pushing again.
    const std::size_t n = std::min({frames.size(), kQueueLimit - queue_.size(), kCallLimit});
    if (input_total_ > std::numeric_limits<std::uint64_t>::max() - n) {
        return failure("音频伸缩输入帧数溢出", "Time-stretch input frame count overflow");
    }
    for (std::size_t i = 0; i < n; ++i) queue_.push_back({finite_or_zero(frames[i].left), finite_or_zero(frames[i].right)});
    input_total_ += n;
    return n;
}

core::Result<void> TimeStretcher::finish() {
    if (ended_) return core::ok();
    // Output length is input divided by the rate: 960 frames at 5/4 give 768.
    const Wide total = scaled_half_up(input_total_, den_, num_);
    if (total > std::numeric_limits<std::uint64_t>::max()) {
        return failure("音频伸缩输出帧数溢出", "Time-stretch output frame count overflow");
    }
    // make_hop subtracts synthesised_ from total_ in unsigned arithmetic, so the total may not
    // fall below it.
    if (total < synthesised_) return failure("音频伸缩尾界早于已生成输出", "Time-stretch end precedes generated output");
    total_ = static_cast<std::uint64_t>(total);
    ended_ = true;
    return core::ok();
}

// Normalised correlation of the tail with the input at start, over both channels: 1 for the same
// shape at any loudness, -1 for its inverse. A step of 4 compares 120 of the 480 frames.
std::optional<double> TimeStretcher::similarity(std::uint64_t start, std::uint32_t step) const {
    double a = 0, x2 = 0, t2 = 0;
    for (std::uint64_t k = 0; k < kHop; k += step) {
        const StereoFrame x = input(start + k);
        const StereoFrame& t = tail_[static_cast<std::size_t>(k)];
        a += static_cast<double>(t.left) * x.left + static_cast<double>(t.right) * x.right;
        x2 += static_cast<double>(x.left) * x.left + static_cast<double>(x.right) * x.right;
        t2 += static_cast<double>(t.left) * t.left + static_cast<double>(t.right) * t.right;
    }
    // Silence on either side has no shape to compare and would divide by zero, so it gives no
    // score.
    if (!(x2 > 0) || !(t2 > 0)) return std::nullopt;
    return a / (std::sqrt(x2) * std::sqrt(t2));
}

// Where the next segment starts: near the position the rate implies, where its waveform best
// continues what fades out; a tie goes to the candidate nearer that position.
std::uint64_t TimeStretcher::best_start() const {
    const std::uint64_t ideal = input_total_ == 0 ? 0 : std::min(ideal_position(), input_total_ - 1);
    // Candidates may not begin in input that has already been dropped.
    const std::uint64_t lo = std::max(ideal >= kSearch ? ideal - kSearch : 0, base_);
    const std::uint64_t hi = input_total_ == 0 ? 0 : std::min(ideal + kSearch, input_total_ - 1);
    const std::uint64_t reference = ideal < base_ ? lo : ideal;
    const auto distance = [reference](std::uint64_t c) { return c > reference ? c - reference : reference - c; };
    std::uint64_t best = reference;
    // The reference is scored first, so it stays the choice when everything is silent and no
    // candidate gets a score.
    std::optional<double> best_score = similarity(reference, 4);
    const auto consider = [&](std::uint64_t c, std::uint32_t step) {
        const auto score = similarity(c, step);
        if (!score) return;
        const bool better = !best_score || *score > *best_score + kTie ||
                            (std::abs(*score - *best_score) <= kTie && distance(c) < distance(best));
        if (better) best = c, best_score = score;
    };
    // A coarse pass tries every fourth start with every fourth frame; the pass below then settles
    // the exact frame.
    for (std::uint64_t c = lo; c <= hi; c += 4) consider(c, 4);
    // Scored again with all frames, because a score from the coarse step is not comparable with
    // the fine ones.
    best_score = similarity(best, 1);
    // Four frames either way cover the starts the coarse pass stepped over, still within the
    // search range.
    const std::uint64_t fine_lo = std::max(best >= 4 ? best - 4 : 0, lo);
    const std::uint64_t fine_hi = std::min(best + 4, hi);
    for (std::uint64_t c = fine_lo; c <= fine_hi; ++c) consider(c, 1);
    return best;
}

bool TimeStretcher::make_hop() {
    if (!can_hop()) return false;
    // The last hop is cut so that the output ends exactly at total_.
    const std::uint64_t length = ended_ ? std::min(total_ - synthesised_, kHop) : kHop;
    if (num_ == den_) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(queue_.size(), length));
        pending_.insert(pending_.end(), queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
        base_ += n;
        synthesised_ += n;
        return n > 0;
    }
    // The first segment starts at frame 0 and, having no tail to fade from, is copied as it is.
    const std::uint64_t start = has_segment_ ? best_start() : 0;
    for (std::uint64_t j = 0; j < length; ++j) {
        const StereoFrame x = input(start + j);
        if (!has_segment_) {
            pending_.push_back(x);
            continue;
        }
        // Runs from 0 at the first frame to 1 at frame 479. The hop thus opens with pure tail,
        // which directly continues the previous output, and closes with pure new segment.
        const double fade = static_cast<double>(j) / 479.0;
        const StereoFrame& t = tail_[static_cast<std::size_t>(j)];
        pending_.push_back({clamped_sample(x.left * fade + t.left * (1 - fade)), clamped_sample(x.right * fade + t.right * (1 - fade))});
    }
    // Keeps the 480 frames that follow this segment for the next crossfade. This must precede
    // discard_input, which may drop them from the queue.
    for (std::uint64_t k = 0; k < kHop; ++k) tail_[static_cast<std::size_t>(k)] = input(start + kHop + k);
    has_segment_ = true;
    synthesised_ += length;
    discard_input();
    return true;
}

void TimeStretcher::discard_input() {
    std::uint64_t keep_from = input_total_;
    if (!ended_ || synthesised_ != total_) {
        const std::uint64_t ideal = ideal_position();
        // The next search reaches 240 frames back from the ideal position, so input from there on
        // stays. Once all output is made, nothing is kept.
        keep_from = std::min(ideal >= kSearch ? ideal - kSearch : 0, input_total_);
    }
    while (base_ < keep_from && !queue_.empty()) {
        queue_.pop_front();
        ++base_;
    }
    if (keep_from == input_total_) base_ = input_total_;
}

core::Result<StreamBlock> TimeStretcher::pull(std::size_t frames) {
    if (frames < 1 || frames > kCallLimit) {
        return failure("音频伸缩输出请求超出范围", "Time-stretch output request is out of range");
    }
    if (returned_ > std::numeric_limits<std::uint64_t>::max() - frames ||
        synthesised_ > std::numeric_limits<std::uint64_t>::max() - 3840) {
        return failure("音频伸缩输出帧数溢出", "Time-stretch output frame count overflow");
    }
    StreamBlock block;
    block.first_frame = returned_;
    block.frames.reserve(frames);
    // Pending frames go out before a new hop is made. A request for 100 frames makes one hop of
    // 480 and leaves 380 pending for later pulls.
    for (int hops = 0;;) {
        while (!pending_.empty() && block.frames.size() < frames) {
            block.frames.push_back(pending_.front());
            pending_.pop_front();
        }
        // The hop limit bounds the work of one call, so a large request may come back short while
        // needs_input is still false; pulling again continues.
        if (block.frames.size() == frames || hops == kHopsPerPull || !make_hop()) break;
        ++hops;
    }
    returned_ += block.frames.size();
    block.needs_input = !ended_ && pending_.empty() && !can_hop();
    // Compares returned_ rather than synthesised_, since frames can be made but still be pending.
    block.drained = ended_ && pending_.empty() && returned_ == total_;
    return block;
}

}  // namespace brivanta::recording
