/*
 * Replays batches of control receipts onto a recording clock and turns each batch into a fence: a
 * time point, the active time there with pauses left out, and whether recording has closed. The
 * begin state seeds the clock, the last number and the pause state, which later batches must
 * continue without a gap. Each batch is checked on copies and committed only as a whole, so a
 * refused one changes nothing. Closing freezes the clock at the last accepted fence, after which
 * no batch is applied.
 */
#include "recording/control_timeline.hpp"

#include <limits>

namespace brivanta::recording {

namespace {

using std::chrono::nanoseconds;

core::Error control_error(std::string zh, std::string en) {
    return core::Error(core::ErrorKind::internal, {std::move(zh), std::move(en)});
}

core::Error queue_error(ControlQueueError error) {
    return core::Error(core::ErrorKind::internal, control_queue_error_text(error));
}

// The clock's active time at an instant; none before its start.
std::optional<nanoseconds> clock_active_at(const RecordingClock& clock, const RecordingClock::Instant& start,
                                     const MonotonicInstant& instant) {
    // Checked against the start first, so an instant before it gives no value instead of asking
    // the clock.
    const RecordingClock::Instant at = clock_instant(instant);
    if (at < start) return std::nullopt;
    return clock.active_at(at);
}

bool same_stop(const std::optional<ControlReceipt>& a, const std::optional<ControlReceipt>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->sequence == b->sequence && a->time == b->time && a->action == b->action);
}

}  // namespace

// Converts to the clock's own tick, dropping any fraction finer than that tick.
RecordingClock::Instant clock_instant(const MonotonicInstant& instant) {
    const auto since = std::chrono::seconds(instant.seconds) + nanoseconds(instant.nanoseconds);
    return RecordingClock::Instant(std::chrono::duration_cast<RecordingClock::Instant::duration>(since));
}

ControlTimeline::ControlTimeline(const ControlBegin& begin)
    : clock_start_(clock_instant(begin.time.instant)),
      last_fence_{begin.time, nanoseconds(0), begin.stop.has_value()},
      last_fence_time_(begin.time),
      first_stop_(begin.stop),
      last_sequence_(begin.sequence),
      paused_(begin.paused),
      begin_error_(begin.error) {
    clock_.start(clock_start_);
    // A Stop before the start also freezes the clock there, so active time stays 0.
    if (begin.paused || begin.stop) clock_.set_paused(true, clock_start_);
    if (begin.stop) {
        const ControlReceipt& stop = *begin.stop;
        // The queue gives out no number after a Stop, so a valid one carries the last number
        // issued, and it cannot be later than the start.
        prestart_stop_valid_ = stop.action == ControlAction::Stop && stop.sequence != 0 &&
                               stop.sequence == begin.sequence && !(begin.time.instant < stop.time.instant);
    }
}

core::Result<void> ControlTimeline::check_begin_state() const {
    if (begin_error_) return std::unexpected(queue_error(*begin_error_));
    if (!prestart_stop_valid_)
        return std::unexpected(control_error("录屏起钟前的停止收据无效",
                                             "Recording control begin has an invalid prestart Stop receipt"));
    return {};
}

std::optional<nanoseconds> ControlTimeline::active_at(const MonotonicInstant& instant) const {
    return recording::clock_active_at(clock_, clock_start_, instant);
}

core::Result<void> ControlTimeline::check_begin() const { return check_begin_state(); }

// Works in three stages: check the batch as a whole, replay its receipts on copies, then commit
// and notify.
core::Result<ControlFence> ControlTimeline::apply(const ControlBatch& batch, const PauseListener& listener) {
    BRIVANTA_TRY_VOID(check_begin_state());
    if (batch.error) return std::unexpected(queue_error(*batch.error));
    if (finished_)
        return std::unexpected(control_error("录屏控制已结束，不能继续应用收据", "Recording controls cannot be applied after finish"));
    // Equal instants are allowed; only a step backwards is refused.
    if (batch.fence_time.instant < last_fence_time_.instant)
        return std::unexpected(control_error("录屏控制批次的时间边界逆序", "Recording control batch fence moved backwards"));
    if (batch.receipts.size() > ControlQueue::kCapacity)
        return std::unexpected(control_error("录屏控制批次超过 64 条收据上限",
                                             "Recording control batch exceeds its 64-receipt bound"));
    // Gives the active time at a fence. The floor is the last active time accepted, so recorded
    // time can never run backwards from one fence to the next.
    const auto fence_at = [&](const RecordingClock& clock, const ControlTimePoint& time,
                              nanoseconds floor) -> core::Result<ControlFence> {
        const auto active = clock_active_at(clock, clock_start_, time.instant);
        if (!active || *active < floor)
            return std::unexpected(control_error("录屏控制边界没有有效的活动时间", "Recording control fence has no valid active time"));
        return ControlFence{time, *active, false};
    };
    // Without receipts nothing can have changed, so the pause state and the stop must match what
    // was accepted before.
    if (batch.receipts.empty()) {
        if (batch.paused != paused_ || !same_stop(batch.stop, first_stop_))
            return std::unexpected(control_error("录屏控制批次摘要与已接纳的状态不一致",
                                                 "Recording control batch summary contradicts its accepted prefix"));
        // Once stopped, the fence stays at the Stop while only last_fence_time_ moves on with the
        // batch. While running or paused, the fence is measured afresh.
        ControlFence fence = last_fence_;
        if (!batch.stop) {
            BRIVANTA_TRY(fence, fence_at(clock_, batch.fence_time, last_fence_.active));
        }
        last_fence_ = fence;
        last_fence_time_ = batch.fence_time;
        return fence;
    }
    if (first_stop_)
        return std::unexpected(control_error("录屏首次停止之后出现了新的控制事件",
                                             "Recording control events appeared after the first Stop"));
    // The replay runs on these copies, so an error return from any step below leaves the members
    // as they were.
    RecordingClock clock = clock_;
    MonotonicInstant previous = last_fence_time_.instant;
    nanoseconds last_active = last_fence_.active;
    std::uint64_t sequence = last_sequence_;
    bool paused = paused_;
    std::optional<ControlReceipt> stop;
    for (const ControlReceipt& receipt : batch.receipts) {
        if (stop)
            return std::unexpected(control_error("录屏控制批次在停止之后仍有事件", "Recording control batch has events after Stop"));
        if (sequence == std::numeric_limits<std::uint64_t>::max())
            return std::unexpected(queue_error(ControlQueueError::SequenceOverflow));
        // A gap or a repeat means a receipt was lost or delivered twice, and the pause history
        // could no longer be trusted. After number 4 only 5 will do.
        if (receipt.sequence != sequence + 1)
            return std::unexpected(control_error("录屏控制收据序号不连续", "Recording control receipt sequence is not contiguous"));
        // Receipts must lie between the previous fence and this one, both ends included, in time
        // order.
        if (receipt.time.instant < previous || batch.fence_time.instant < receipt.time.instant)
            return std::unexpected(control_error("录屏控制收据时间逆序或超出批次边界",
                                                 "Recording control receipt is reversed or beyond its batch fence"));
        // Active time is read before the transition. With a start at 10 s, a pause at 12 s, a
        // resume at 15 s and a fence at 16 s, the values are 2, 2 and 3 s.
        const auto d = clock_active_at(clock, clock_start_, receipt.time.instant);
        if (!d || *d < last_active)
            return std::unexpected(control_error("录屏控制收据没有有效的活动时间", "Recording control receipt has no valid active time"));
        const RecordingClock::Instant at = clock_instant(receipt.time.instant);
        if (receipt.action == ControlAction::Stop) {
            clock.set_paused(true, at);
            // Switching the pause state must not itself move the active time at that instant; the
            // clock is asked again to confirm it.
            if (!clock.paused() || clock.active_at(at) != *d)
                return std::unexpected(control_error("录屏时钟拒绝了首次停止边界", "Recording clock rejected the first Stop boundary"));
            stop = receipt;
        } else {
            const bool pause = receipt.action == ControlAction::Pause;
            // The queue drops requests that change nothing without numbering them, so a numbered
            // one contradicts the state replayed so far.
            if (pause == paused)
                return std::unexpected(control_error("录屏控制收据重复了未变化的暂停状态",
                                                     "Recording control receipt repeats an unchanged pause state"));
            clock.set_paused(pause, at);
            if (clock.paused() != pause || clock.active_at(at) != *d)
                return std::unexpected(control_error("录屏时钟拒绝了暂停或恢复边界",
                                                     "Recording clock rejected a pause/resume transition"));
            paused = pause;
        }
        sequence = receipt.sequence;
        previous = receipt.time.instant;
        last_active = *d;
    }
    // The summary was taken from the queue separately from the receipts, so replaying them must
    // arrive at the same pause state and the same Stop.
    if (paused != batch.paused || batch.stop != stop)
        return std::unexpected(control_error("录屏控制批次摘要与事件收据不一致",
                                             "Recording control batch summary contradicts its receipts"));
    // A Stop closes the fence at its own time, not at the batch's: stopped at 20 s in a batch
    // fenced at 21 s, the recording ends at 20 s.
    ControlFence fence{stop ? stop->time : batch.fence_time, last_active, stop.has_value()};
    if (!stop) {
        BRIVANTA_TRY(fence, fence_at(clock, batch.fence_time, last_active));
    }
    // Nothing below can refuse the batch, so the members change together here.
    clock_ = clock;
    last_sequence_ = sequence;
    paused_ = paused;
    first_stop_ = stop;
    last_fence_ = fence;
    last_fence_time_ = batch.fence_time;
    // Told only after the commit, in receipt order, so a listener never hears of a pause from a
    // refused batch. Stop is left out and shows in the returned fence.
    if (listener) {
        for (const ControlReceipt& receipt : batch.receipts)
            if (receipt.action != ControlAction::Stop) listener(receipt.action == ControlAction::Pause, receipt.time.instant);
    }
    return fence;
}

// Ends the timeline without needing a Stop; calling it again returns the same fence.
core::Result<ControlFence> ControlTimeline::close() {
    BRIVANTA_TRY_VOID(check_begin_state());
    if (finished_) return last_fence_;
    RecordingClock clock = clock_;
    // The clock must still give the accepted active time at the last fence, otherwise the end
    // would disagree with what was already reported.
    const auto before = clock_active_at(clock, clock_start_, last_fence_.time.instant);
    if (!before || *before != last_fence_.active)
        return std::unexpected(control_error("录屏时钟无法在最后接纳的边界封口",
                                             "Recording clock cannot close at its last accepted fence"));
    const RecordingClock::Instant at = clock_instant(last_fence_.time.instant);
    // Pausing at the fence freezes active time there, so later instants add nothing. If a pause or
    // Stop already holds, the value must still be unchanged.
    clock.set_paused(true, at);
    if (!clock.paused() || clock.active_at(at) != last_fence_.active)
        return std::unexpected(control_error("录屏时钟拒绝了最后接纳的封口边界", "Recording clock rejected its final accepted fence"));
    clock_ = clock;
    last_fence_.closed = true;
    // From here on apply refuses every batch, even an empty one.
    finished_ = true;
    return last_fence_;
}

}  // namespace brivanta::recording
