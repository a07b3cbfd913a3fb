/*
 * Stamps control events with monotonic time and keeps them for the recording thread. Pushes before
 * the start change only the pause state, the stop and the number; begin hands these over as the
 * starting state, and later pushes also queue receipts that take empties. The first error sticks
 * and travels with each result.
 */
#include "recording/control_receipt.hpp"

#include <ctime>
#include <limits>

#include "core/time.hpp"

namespace brivanta::recording {

ControlTimePoint control_time_point_now() {
    const std::optional<std::uint64_t> before = core::monotonic_now_qpc();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::optional<std::uint64_t> after = core::monotonic_now_qpc();
    ControlTimePoint point;
    point.instant = {static_cast<std::uint64_t>(now.tv_sec), static_cast<std::uint32_t>(now.tv_nsec)};
    // Adding 1 keeps the half-open range non-empty when both reads agree: 1000 and 1000 give 1000
    // .. 1001. The maximum value is refused because the addition would wrap.
    if (before && after && *after != std::numeric_limits<std::uint64_t>::max() && *after >= *before)
        point.anchor = MediaAnchor{*before, *after + 1};
    return point;
}

core::BilingualText control_queue_error_text(ControlQueueError error) {
    switch (error) {
    case ControlQueueError::Capacity: return {"录屏控制队列已满", "Recording control queue is full"};
    case ControlQueueError::SequenceOverflow: return {"录屏控制序号溢出", "Recording control sequence overflowed"};
    case ControlQueueError::ReversedInstant: return {"录屏控制时间点逆序", "Recording control time moved backwards"};
    case ControlQueueError::AlreadyBegun:
        return {"录屏控制队列已经起钟", "Recording control queue has already begun"};
    case ControlQueueError::NotBegun: return {"录屏控制队列尚未起钟", "Recording control queue has not begun"};
    }
    return {"录屏控制队列出错", "Recording control queue failed"};
}

ControlQueue::ControlQueue() { pending_.reserve(kCapacity); }

void ControlQueue::fail(ControlQueueError error) {
    if (!error_) error_ = error;
}

std::optional<ControlQueueError> ControlQueue::push(ControlAction action, const ControlTimePoint& time) {
    // Tested before the error, so a push after Stop is ignored even if the queue has since failed.
    if (stop_) return std::nullopt;
    if (error_) return error_;
    if (last_time_ && time.instant < last_time_->instant) {
        fail(ControlQueueError::ReversedInstant);
        return error_;
    }
    // Moves on even for a push ignored below, so later times are held to it.
    last_time_ = time;
    const bool stop = action == ControlAction::Stop;
    if (!stop && (action == ControlAction::Pause) == paused_) return std::nullopt;
    // With 63 receipts pending a Pause or Resume fails, while a Stop still takes the 64th place.
    // Before the start nothing queues, so no limit applies.
    if (begun_ && pending_.size() >= (stop ? kCapacity : kCapacity - 1)) {
        fail(ControlQueueError::Capacity);
        return error_;
    }
    if (sequence_ == std::numeric_limits<std::uint64_t>::max()) {
        fail(ControlQueueError::SequenceOverflow);
        return error_;
    }
    const ControlReceipt receipt{time, ++sequence_, action};
    if (stop) {
        stop_ = receipt;
    } else {
        paused_ = action == ControlAction::Pause;
    }
    if (begun_) pending_.push_back(receipt);
    return std::nullopt;
}

ControlBegin ControlQueue::begin(const ControlTimePoint& time) {
    if (begun_) {
        fail(ControlQueueError::AlreadyBegun);
    } else {
        begun_ = true;
        if (!last_time_ || !(time.instant < last_time_->instant)) {
            last_time_ = time;
        } else {
            fail(ControlQueueError::ReversedInstant);
        }
        pending_.clear();
    }
    return {time, stop_, sequence_, paused_, error_};
}

ControlBatch ControlQueue::take(const ControlTimePoint& fence) {
    if (!begun_) {
        fail(ControlQueueError::NotBegun);
    } else if (last_time_ && fence.instant < last_time_->instant) {
        fail(ControlQueueError::ReversedInstant);
    } else {
        last_time_ = fence;
    }
    // Built even after an error: the receipts already accepted go out along with it.
    ControlBatch batch{fence, stop_, {}, paused_, error_};
    batch.receipts.reserve(pending_.size());
    // Copied, not moved, so pending_ keeps the storage reserved for 64 receipts and push need not
    // allocate.
    batch.receipts.assign(pending_.begin(), pending_.end());
    pending_.clear();
    return batch;
}

}  // namespace brivanta::recording
