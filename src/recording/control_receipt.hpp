#pragma once
// Pause, resume and stop during a recording are numbered, time-stamped receipts in a small queue
// the recording thread takes as batches, each closed by a fence time point. The queue never fails
// its writer (the window's thread): a fault is kept, for good, and surfaces when the recording
// thread applies the next batch. Every operation runs under the owner's mutex, with a time point
// taken under that same lock, so sequence order and instant order agree.
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"

namespace brivanta::recording {

struct MonotonicInstant {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;  // below 1,000,000,000
    friend auto operator<=>(const MonotonicInstant&, const MonotonicInstant&) = default;
};

// The performance counter (100 ns) just before and just after the instant: the instant lies in
// earliest .. latest (half-open).
struct MediaAnchor {
    std::uint64_t earliest = 0;
    std::uint64_t latest = 0;
    friend bool operator==(const MediaAnchor&, const MediaAnchor&) = default;
};

struct ControlTimePoint {
    std::optional<MediaAnchor> anchor;
    MonotonicInstant instant;
    friend bool operator==(const ControlTimePoint&, const ControlTimePoint&) = default;
};

// Read the counter, the monotonic instant, the counter again; the anchor only when both counter
// reads are sound and in order.
ControlTimePoint control_time_point_now();

// Resume and Pause are also the pause state they set (0 running, 1 paused).
enum class ControlAction : std::uint8_t { Resume = 0, Pause = 1, Stop = 2 };

struct ControlReceipt {
    ControlTimePoint time;
    std::uint64_t sequence = 0;  // the first receipt is 1
    ControlAction action = ControlAction::Stop;
    friend bool operator==(const ControlReceipt&, const ControlReceipt&) = default;
};

enum class ControlQueueError : std::uint8_t {
    Capacity = 0,
    SequenceOverflow = 1,
    ReversedInstant = 2,
    AlreadyBegun = 3,
    NotBegun = 4,
};
core::BilingualText control_queue_error_text(ControlQueueError error);

struct ControlBegin {
    ControlTimePoint time;
    std::optional<ControlReceipt> stop;  // a Stop issued before the clock start
    std::uint64_t sequence = 0;
    bool paused = false;
    std::optional<ControlQueueError> error;
};

struct ControlBatch {
    ControlTimePoint fence_time;
    std::optional<ControlReceipt> stop;  // the first Stop, repeated in every batch after it
    std::vector<ControlReceipt> receipts;
    bool paused = false;
    std::optional<ControlQueueError> error;
};

class ControlQueue {
public:
    static constexpr std::size_t kCapacity = 64;

    ControlQueue();

    // Accepted or ignored (none), or the queue's error. After the first Stop every push is ignored;
    // a Pause while paused or a Resume while running uses no number. One slot is always left for
    // the Stop.
    std::optional<ControlQueueError> push(ControlAction action, const ControlTimePoint& time);
    // The clock start: receipts before it only changed the state; from now on they queue.
    ControlBegin begin(const ControlTimePoint& time);
    // Everything pending since the last take, closed by `fence`.
    ControlBatch take(const ControlTimePoint& fence);

    bool paused() const { return paused_; }
    // A Stop was recorded or the queue failed: nothing more will be recorded.
    bool closed() const { return stop_.has_value() || error_.has_value(); }

private:
    void fail(ControlQueueError error);

    std::optional<ControlTimePoint> last_time_;
    std::optional<ControlReceipt> stop_;
    std::vector<ControlReceipt> pending_;
    std::uint64_t sequence_ = 0;
    bool begun_ = false;
    bool paused_ = false;
    std::optional<ControlQueueError> error_;
};

}  // namespace brivanta::recording
