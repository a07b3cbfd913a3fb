#pragma once
// One monotonic time base for the players, and how well the frames shown agree with the sound
// heard: each frame handed over for presentation, and again once painted, is compared with the
// audio clock evaluated at the same instant. The statistics are kept in bounded rings, so the
// cost per frame is constant however long a video plays. The owner guards them with its mutex.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace brivanta::video {

// 100-nanosecond ticks of the monotonic clock (`core::monotonic_now_qpc`).
using QpcInstant = std::uint64_t;

struct MediaTimestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
};

enum class SyncStage : std::uint8_t { HandedOver = 0, Painted = 1, Reserved = 2 };
inline constexpr std::size_t kSyncStages = 3;
inline constexpr std::size_t kSyncKinds = 6;
// The kind the statistics give a sample taken after the audio clock was re-anchored.
inline constexpr std::uint8_t kReanchoredKind = 5;

struct FrameSyncRecord {
    MediaTimestamp presentation;  // the frame's media time
    std::uint64_t frame_epoch = 0;
    QpcInstant instant = 0;
    SyncStage stage = SyncStage::HandedOver;
    std::uint8_t kind = 0;  // 0 … 5
};

struct AudioClockSnapshot {
    std::optional<MediaTimestamp> position;  // none when the sound has no clock
    std::int64_t serial = 0;
    QpcInstant instant = 0;
    bool advancing = false;  // extrapolated and still short of its limit
    std::uint8_t state = 0;  // the clock runs in states 1 and 4
    std::uint64_t epoch = 0;
};

struct SyncSample {
    double offset_ms = 0.0;  // frame time minus audio position
    std::uint8_t kind = 0;
    SyncStage stage = SyncStage::HandedOver;
};

enum class SyncRejection : std::uint8_t {
    EpochMismatch = 0,
    InstantMismatch = 2,
    ClockNotAdvancing = 3,
    OlderThanStage = 4,
    SameAsStage = 5,
};

class PlaybackSyncStats {
public:
    static constexpr std::size_t kSampleCapacity = 2048;
    static constexpr std::size_t kPresentedCapacity = 16;

    // Keeps the frame among the presented ones and measures it as handed over.
    void record_presented_frame(std::uint64_t frame_id, const FrameSyncRecord& record, std::uint64_t epoch,
                                const AudioClockSnapshot& clock);
    // Measures a kept presented frame again at the instant it was painted; an unknown id does nothing.
    void record_painted_frame(std::uint64_t frame_id, QpcInstant painted, std::uint64_t epoch,
                              const AudioClockSnapshot& clock);
    void record_frame_sync(FrameSyncRecord record, std::uint64_t epoch, const AudioClockSnapshot& clock);

    const std::deque<SyncSample>& samples() const { return samples_; }
    const std::deque<std::pair<std::uint64_t, FrameSyncRecord>>& presented() const { return presented_; }
    std::uint64_t accepted(SyncStage stage, std::uint8_t kind) const;
    std::uint64_t rejected(SyncRejection reason) const { return rejected_[static_cast<std::size_t>(reason)]; }
    std::uint64_t no_clock() const { return no_clock_; }

private:
    std::array<std::optional<QpcInstant>, kSyncStages> stage_instants_{};
    std::deque<SyncSample> samples_;
    std::uint64_t last_epoch_ = 0;
    std::int64_t last_serial_ = 0;
    bool has_last_ = false;
    std::array<std::array<std::uint64_t, kSyncKinds>, kSyncStages> accepted_{};
    std::array<std::uint64_t, 6> rejected_{};
    std::uint64_t no_clock_ = 0;
    std::deque<std::pair<std::uint64_t, FrameSyncRecord>> presented_;
};

}  // namespace brivanta::video
