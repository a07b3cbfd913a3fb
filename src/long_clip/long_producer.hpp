#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/named_thread.hpp"
#include "long_clip/long_area_spec.hpp"
#include "long_clip/long_frame.hpp"

namespace brivanta::long_clip {

using LongCancelCheck = std::function<bool()>;

struct CapturerStats {
    std::uint64_t storage_pixels = 0;
    std::uint64_t output_pixels = 0;
    std::uint64_t screen_count = 0;
};

// The frame source the producer thread owns.
class LongCapturer {
public:
    virtual ~LongCapturer() = default;
    virtual core::Result<LongFrame> grab(const core::DesktopRect& area, const LongCancelCheck& cancelled) = 0;
    virtual CapturerStats stats() const = 0;
    virtual void release() = 0;
    // The rectangle the open capture covers; the next grab opens it.
    virtual void configure(const core::DesktopRect& bounds) = 0;
};

// Over the continuous XShm capture of the screens the bounds touch.
std::unique_ptr<LongCapturer> make_live_long_capturer();

struct LongProducerShared;

// Frees its frame's share of the raw budget when the frame record is dropped, wherever that is.
class RawReservation {
public:
    RawReservation() = default;
    RawReservation(std::weak_ptr<LongProducerShared> producer, std::uint64_t bytes);
    RawReservation(RawReservation&& other) noexcept;
    RawReservation& operator=(RawReservation&& other) noexcept;
    ~RawReservation();
    void release();

private:
    std::weak_ptr<LongProducerShared> producer_;
    std::uint64_t bytes_ = 0;
};

struct QueuedLongFrame {
    std::chrono::steady_clock::time_point read_start;
    std::chrono::steady_clock::time_point read_end;
    std::uint64_t epoch = 0;
    std::uint64_t sequence = 0;
    core::DesktopRect area;
    bool horizontal = false;
    LongFrame frame;
    RawReservation reservation;
};

struct DrainFence {
    std::uint64_t epoch = 0;
    std::uint64_t target_epoch = 0;
    std::uint64_t sequence = 0;
    friend bool operator==(const DrainFence&, const DrainFence&) = default;
};

enum class ProducerMode : std::uint8_t { run = 0, pause = 1, single_shot = 2 };

struct LongReadRecord {
    std::uint64_t epoch = 0;
    std::uint64_t sequence = 0;
    double read_start_ms = 0;
    double read_end_ms = 0;
    double duration_ms = 0;
};

// The producer's counters as the session and the self-tests read them.
struct PipelineProbe {
    std::uint64_t epoch = 0;
    std::uint64_t last_issued_sequence = 0;
    std::uint64_t processed_sequence = 0;
    std::uint64_t queue_depth = 0;
    std::uint64_t peak_queue_depth = 0;
    bool capture_in_flight = false;
    bool producer_alive = false;
    bool producer_quiesced = false;
    std::int64_t reserved_raw_bytes = 0;
    std::int64_t peak_reserved_raw_bytes = 0;
    std::uint64_t raw_bytes = 0;
    std::uint64_t raw_budget_bytes = 0;
    std::uint64_t max_raw_slots = 0;
    CapturerStats capture;
    std::optional<DrainFence> drain_fence;
    std::optional<std::string> wait_reason;
    std::optional<core::BilingualText> error;
    std::uint64_t coalesced_count = 0;
    bool allow_coalescing = false;
    std::vector<LongReadRecord> reads;
};

// The capturing half of a long capture: the thread `brivanta-long-producer` grabs the area at
// the interval and hands frames to the consumer through a queue of two, within the raw budget.
// Copies share one producer; dropping the last copy stops it (its thread is joined by the
// process-wide clean-up thread, never by the caller).
class LongProducer {
public:
    static core::Result<LongProducer> start(const core::DesktopRect& area, std::chrono::nanoseconds interval,
                                            std::shared_ptr<const LongValidityProbe> probe,
                                            std::unique_ptr<LongCapturer> capturer = nullptr,
                                            std::optional<core::DesktopRect> bounds = std::nullopt);

    void set_mode(std::uint64_t epoch, bool horizontal, ProducerMode mode);
    std::optional<QueuedLongFrame> pop_queued_frame(std::uint64_t expected_epoch);
    void note_processed_sequence(std::uint64_t sequence);
    bool is_queued_frame_current(const QueuedLongFrame& frame) const;
    std::optional<core::BilingualText> take_error(std::uint64_t epoch);
    std::shared_ptr<const LongAreaSpec> current_area_spec() const;
    core::Result<void> move_area_live(const LongAreaSpec& spec);
    core::Result<void> change_area_while_paused(std::uint64_t old_epoch, std::uint64_t new_epoch,
                                                const LongAreaSpec& spec, bool horizontal);
    // Puts the producer back on `spec` for `new_epoch` and holds it there; whatever was queued or
    // is being read belongs to the area given up and goes stale. Refused once stopped or when
    // `new_epoch` is not newer than the producer's.
    core::Result<void> restore_area(std::uint64_t new_epoch, const LongAreaSpec& spec, bool horizontal);
    bool reset_epoch(std::uint64_t epoch, bool horizontal);
    DrainFence set_drain_fence(std::uint64_t target_epoch);
    bool is_drain_fence_reached(const DrainFence& fence) const;
    bool complete_drain_fence(const DrainFence& fence);
    void set_allow_coalescing(bool allow);
    void set_capture_interval(std::chrono::nanoseconds interval);
    // Runs `post` (one auto-scroll step) under the producer lock while capturing runs in
    // `epoch`; the answer is the sequence fence: frames above it were read after the step.
    std::optional<core::Result<std::uint64_t>> post_fenced_scroll_step(std::uint64_t epoch,
                                                                       const std::function<core::Result<void>()>& post);
    PipelineProbe snapshot() const;
    void stop();
    // Waits until a change of the producer's state or `limit`; for consumers that poll.
    void wait_for_change(std::chrono::milliseconds limit) const;

private:
    struct Handle;
    explicit LongProducer(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}
    LongProducerShared& shared() const;
    std::shared_ptr<Handle> handle_;
};

// Joins a stopped thread, waiting at most half a second; one still running then is let run on
// (and said so on standard error), never a reason to end the program.
void hand_thread_to_cleanup(core::NamedThread thread);

}  // namespace brivanta::long_clip
