/*
 * Measures how far shown frames are from the audio clock and counts why other records can't be
 * used. A frame is recorded when presented and kept in a bounded ring, so that its later painting
 * can be matched by id. Both stages go through record_frame_sync, which filters the record,
 * updates the last epoch and serial, and then either counts a rejection or stores a sample.
 */
#include "video/media_playback_sync.hpp"

#include <limits>

namespace brivanta::video {

namespace {

// Stops at the largest value instead of wrapping to 0.
void bump(std::uint64_t& counter) {
    if (counter != std::numeric_limits<std::uint64_t>::max()) ++counter;
}

// The sign of a - b read as a wrapping difference, so that counters that wrapped still order.
bool earlier(std::uint64_t a, std::uint64_t b) { return static_cast<std::int64_t>(a - b) < 0; }
// Going through unsigned avoids signed overflow: the largest serial counts as earlier than the
// smallest, which follows it after a wrap.
bool earlier_serial(std::int64_t a, std::int64_t b) {
    return earlier(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
}

template <class Ring, class Value>
void push_bounded(Ring& ring, std::size_t capacity, Value value) {
    // The oldest entry goes first, so the ring doesn't grow past its capacity.
    if (ring.size() >= capacity) ring.pop_front();
    ring.push_back(std::move(value));
}

}  // namespace

std::uint64_t PlaybackSyncStats::accepted(SyncStage stage, std::uint8_t kind) const {
    if (kind >= kSyncKinds) return 0;
    return accepted_[static_cast<std::size_t>(stage)][kind];
}

void PlaybackSyncStats::record_presented_frame(std::uint64_t frame_id, const FrameSyncRecord& record,
                                               std::uint64_t epoch, const AudioClockSnapshot& clock) {
    push_bounded(presented_, kPresentedCapacity, std::pair{frame_id, record});
    record_frame_sync(record, epoch, clock);
}

// Reuses the presented record with a new instant and stage. A frame that has already left the ring
// is ignored without being counted.
void PlaybackSyncStats::record_painted_frame(std::uint64_t frame_id, QpcInstant painted, std::uint64_t epoch,
                                             const AudioClockSnapshot& clock) {
    for (const auto& [id, kept] : presented_) {
        if (id != frame_id) continue;
        FrameSyncRecord copy = kept;
        copy.instant = painted;
        copy.stage = SyncStage::Painted;
        record_frame_sync(copy, epoch, clock);
        return;
    }
}

void PlaybackSyncStats::record_frame_sync(FrameSyncRecord record, std::uint64_t epoch,
                                          const AudioClockSnapshot& clock) {
    // A stage or kind outside the known ones is nothing the counters can hold.
    const auto stage = static_cast<std::size_t>(record.stage);
    if (stage >= kSyncStages || record.kind >= kSyncKinds) return;
    if (!clock.position || clock.epoch != epoch) {
        bump(no_clock_);
        return;
    }
    // Must run before last_serial_ is updated below. A new serial within one epoch marks this
    // record as re-anchored.
    if (has_last_ && last_epoch_ == epoch && clock.serial != last_serial_) record.kind = kReanchoredKind;
    const bool stale = earlier(epoch, last_epoch_) || (epoch == last_epoch_ && earlier_serial(clock.serial, last_serial_));
    if (stale) return;
    // Updated even if the record is rejected below, so a serial change marks one record only.
    last_epoch_ = epoch;
    last_serial_ = clock.serial;
    has_last_ = true;

    // The first reason that applies is the one counted. The audio position is not extrapolated, so
    // the clock must have been read for exactly the record's instant.
    std::optional<SyncRejection> reason;
    if (record.frame_epoch != epoch) {
        reason = SyncRejection::EpochMismatch;
    } else if (clock.instant != record.instant) {
        reason = SyncRejection::InstantMismatch;
    } else if (!clock.advancing || (clock.state != 1 && clock.state != 4)) {
        reason = SyncRejection::ClockNotAdvancing;
    } else if (const auto& last = stage_instants_[stage]) {
        if (record.instant < *last) reason = SyncRejection::OlderThanStage;
        if (record.instant == *last) reason = SyncRejection::SameAsStage;
    }
    if (reason) {
        bump(rejected_[static_cast<std::size_t>(*reason)]);
        return;
    }
    const MediaTimestamp& audio = *clock.position;
    // Positive when the picture is ahead of the sound: 10 s + 20,000,000 ns against 9 s +
    // 990,000,000 ns gives 30 ms. Subtracting the seconds before scaling keeps large timestamps
    // precise.
    const double nanos = (static_cast<double>(record.presentation.seconds) - static_cast<double>(audio.seconds)) * 1e9 +
                         static_cast<double>(record.presentation.nanoseconds) - static_cast<double>(audio.nanoseconds);
    // Only accepted records move the stage's instant, so a rejected one can't block those after
    // it.
    stage_instants_[stage] = record.instant;
    bump(accepted_[stage][record.kind]);
    push_bounded(samples_, kSampleCapacity, SyncSample{nanos / 1'000'000.0, record.kind, record.stage});
}

}  // namespace brivanta::video
