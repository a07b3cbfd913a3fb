/*
 * Captures frames of a screen area on its own thread and hands them to a consumer through a short
 * queue. Each capture first reserves its bytes against a budget, and the reservation travels with
 * the queued frame, so frames still held by the consumer slow down capturing. Control calls change
 * the shared state under one lock and wake the thread, which drops a result whose epoch has
 * passed. To change over without losing frames, a fence is set, the queue is drained and
 * processed, and the fence is then completed.
 */
#include "long_clip/long_producer.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "grab/live_capture.hpp"
#include "long_clip/long_frame_coalesce.hpp"

namespace brivanta::long_clip {

using Clock = std::chrono::steady_clock;

// State shared by the capturing thread and the callers. Everything that changes is guarded by
// `lock`, except the reserved byte count, which reservations alter without it. The thread holds
// this object by shared pointer, so it stays valid even for a thread that outlives its producer
// handle.
struct LongProducerShared {
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::atomic<std::int64_t> reserved_raw_bytes{0};
    const Clock::time_point created = Clock::now();

    std::optional<DrainFence> drain_fence;
    std::deque<QueuedLongFrame> queue;
    // Weak references, so that measuring the memory in use does not itself keep pixels alive.
    std::vector<std::weak_ptr<const image::BgraImage>> live_frames;
    std::deque<LongReadRecord> reads;
    std::optional<core::BilingualText> error;
    std::chrono::nanoseconds interval{};
    std::shared_ptr<const LongAreaSpec> spec;
    std::uint64_t epoch = 0;
    // Never reset, not even by a new epoch, so sequence numbers stay comparable across epochs.
    std::uint64_t last_issued_sequence = 0;
    std::uint64_t processed_sequence = 0;
    std::uint64_t peak_queue_depth = 0;
    std::int64_t peak_reserved_raw_bytes = 0;
    CapturerStats capture;
    std::optional<std::string> wait_reason;
    std::uint64_t coalesced_count = 0;
    // Lets code that gave up the lock notice that the queue or mode changed meanwhile, even if the
    // values look the same again.
    std::uint64_t state_version = 0;
    bool horizontal = false;
    bool running = false;
    bool single_shot = false;
    bool stopped = false;
    // Stays set while a captured frame waits for room in the queue, not just during the read, so
    // that a drain cannot finish ahead of that frame.
    bool capture_in_flight = false;
    bool producer_alive = true;
    // True once the thread has let go of its capturer after a pause, or has ended.
    bool producer_quiesced = false;
    bool allow_coalescing = false;

    // The capturing thread and the callers wait on the same condition for different things, so all
    // of them have to be woken.
    void notify() { changed.notify_all(); }
    void flush_queue() { queue.clear(); }
    void bump() { ++state_version; }
    bool paused() const { return !running && !single_shot; }
    // Starts `epoch` afresh in `mode`: what was queued, fenced or failed belongs to the one before.
    // Called with `lock` held.
    void enter_mode(std::uint64_t new_epoch, bool new_horizontal, ProducerMode mode) {
        epoch = new_epoch;
        horizontal = new_horizontal;
        running = mode == ProducerMode::run;
        single_shot = mode == ProducerMode::single_shot;
        drain_fence.reset();
        flush_queue();
        // Flushed frames will never be reported as processed, so everything issued so far is
        // counted as done.
        processed_sequence = last_issued_sequence;
        error.reset();
        // A living thread has to confirm the pause itself; one that has ended can no longer do so
        // and counts as quiet at once.
        producer_quiesced = !producer_alive;
        bump();
        notify();
    }
    // Takes the lock itself, unlike enter_mode, so it must not be called with `lock` held. Nothing
    // clears `stopped` again.
    void stop() {
        std::lock_guard guard(lock);
        stopped = true;
        running = single_shot = false;
        drain_fence.reset();
        flush_queue();
        bump();
        notify();
    }
};

namespace {

constexpr std::chrono::milliseconds kCleanupWait{500};

// Coalescing takes the front and back of the full queue as the two older frames, which relies on
// exactly two being held.
constexpr std::size_t kQueueCapacity = 2;
constexpr std::size_t kReadRecords = 64;
// Bounds the timed waits. A reservation may be returned without the lock, so its wake-up can fall
// between the budget check and the wait; the check is then repeated within 50 ms.
constexpr auto kLongestWait = std::chrono::milliseconds(50);

core::BilingualText untranslated(const char* text) { return core::BilingualText::untranslated(text); }

// Opens the screen capture on the first grab and keeps it for later ones. It is opened over the
// configured bounds, so the area read can move inside them without opening it again.
class LiveLongCapturer final : public LongCapturer {
public:
    core::Result<LongFrame> grab(const core::DesktopRect& area, const LongCancelCheck& cancelled) override {
        if (!capture_) {
            BRIVANTA_TRY(auto opened, grab::LiveCapture::open_region(bounds_.value_or(area), cancelled));
            capture_.emplace(std::move(opened));
        }
        BRIVANTA_TRY(auto pixels, capture_->read_region(area, cancelled));
        auto frame = std::make_shared<image::BgraImage>();
        frame->pixels = std::move(pixels.pixels);
        frame->width = pixels.width;
        frame->height = pixels.height;
        return LongFrame(std::move(frame));
    }
    CapturerStats stats() const override {
        if (!capture_) return {};
        const auto s = capture_->memory_stats();
        return {s.owned_pixels, s.surface_pixels, s.outputs};
    }
    void release() override { capture_.reset(); }
    // Affects only the next opening, so an open capture has to be released for new bounds to
    // count.
    void configure(const core::DesktopRect& bounds) override { bounds_ = bounds; }

private:
    std::optional<core::DesktopRect> bounds_;
    std::optional<grab::LiveCapture> capture_;
};

double ms_since(Clock::time_point origin, Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at - origin).count();
}

// The capture loop. The lock is held throughout except while waiting, capturing, releasing the
// capturer and comparing frames; after each of these gaps the state has to be checked again before
// it is acted on.
void run_producer(const std::shared_ptr<LongProducerShared>& shared, LongCapturer& capturer) {
    LongProducerShared& s = *shared;
    std::optional<LongAreaSpec> configured;
    Clock::time_point deadline = Clock::now();
    std::unique_lock lock(s.lock);
    while (!s.stopped) {
        if (s.paused()) {
            if (!s.producer_quiesced) {
                // Released without the lock, so callers are not blocked meanwhile. A new mode may
                // arrive in that gap, which is why the pause is tested again before quiet is
                // reported.
                lock.unlock();
                capturer.release();
                configured.reset();
                lock.lock();
                s.capture = {};
                if (s.paused()) s.producer_quiesced = true;
                s.notify();
            }
            s.wait_reason = "paused";
            s.notify();
            s.changed.wait_for(lock, kLongestWait);
            // Keeps the deadline at the present during a pause, so that a resumed run captures at
            // once.
            deadline = Clock::now();
            continue;
        }
        // A spec is replaced as a whole and not altered in place, so this reference stays
        // consistent while the lock is released.
        const std::shared_ptr<const LongAreaSpec> spec = s.spec;
        // Counts the coming frame before it exists. With 8 MB frames and a 24 MB budget, a third
        // capture may start while 16 MB are reserved, but a fourth waits until one reservation is
        // returned.
        if (s.reserved_raw_bytes.load() + static_cast<std::int64_t>(spec->frame_bytes) >
            static_cast<std::int64_t>(spec->raw_budget_bytes)) {
            s.wait_reason = "raw-budget";
            s.notify();
            s.changed.wait_for(lock, kLongestWait);
            continue;
        }
        const auto now = Clock::now();
        // A single shot ignores the cadence and is taken as soon as the budget allows.
        if (!s.single_shot && now < deadline) {
            s.wait_reason = "cadence";
            s.notify();
            s.changed.wait_for(lock, std::min<Clock::duration>(deadline - now, kLongestWait));
            continue;
        }
        // Stops with an error instead of wrapping to 0, which would break each comparison of
        // sequence numbers.
        if (s.last_issued_sequence == std::numeric_limits<std::uint64_t>::max()) {
            s.error = untranslated("采集帧序号溢出");
            s.running = s.single_shot = false;
            continue;
        }
        // The number is issued before the read, so a fence set during the capture includes this
        // frame.
        const std::uint64_t sequence = ++s.last_issued_sequence;
        // Cleared at once so that one request gives one capture. The state then already counts as
        // paused, and the in-flight flag shows that work remains.
        s.single_shot = false;
        s.capture_in_flight = true;
        s.producer_quiesced = false;
        s.wait_reason.reset();
        // Returned by its destructor on each early `continue` below, so a dropped or failed
        // capture costs no budget.
        RawReservation reservation(shared, spec->frame_bytes);
        s.peak_reserved_raw_bytes = std::max(s.peak_reserved_raw_bytes, s.reserved_raw_bytes.load());
        const auto read_start = Clock::now();
        const std::uint64_t epoch = s.epoch;
        const bool horizontal = s.horizontal;
        lock.unlock();

        // The capturer is reopened only when a part of the spec it depends on has changed; a plain
        // move of the area keeps it.
        if (!configured || !same_capturer_part(*configured, *spec)) {
            capturer.release();
            capturer.configure(spec->bounds);
            configured = *spec;
        }
        std::optional<core::BilingualText> probe_text;
        // Takes the lock itself, so it must run without it. The probe is called after the lock is
        // given up, and its text is kept so that the error can tell why the capture ended.
        const auto cancelled = [&]() {
            {
                std::lock_guard check(s.lock);
                if (s.stopped || s.epoch != epoch || !same_capturer_part(*s.spec, *spec)) return true;
            }
            if (spec->probe && *spec->probe) {
                probe_text = (*spec->probe)();
                if (probe_text) return true;
            }
            return false;
        };
        core::Result<LongFrame> grabbed = cancelled() ? core::Result<LongFrame>(core::Error::cancelled())
                                                      : capturer.grab(spec->area, cancelled);
        // A cancellation that the probe did not cause gets a message of its own. If a stop or a
        // new epoch caused it, the result is dropped further down and the message is not shown.
        if (!grabbed && !probe_text && grabbed.error().kind() == core::ErrorKind::cancelled)
            grabbed = core::Error::internal("采集已取消");
        const auto read_end = Clock::now();
        const CapturerStats stats = capturer.stats();
        lock.lock();
        // Counted from the start of the read: with an interval of 100 ms and a read of 30 ms, the
        // next capture starts 70 ms after this one ended. A read longer than the interval is
        // followed by the next without a pause.
        deadline = read_start + s.interval;
        s.capture = stats;
        if (s.stopped || s.epoch != epoch || !same_capturer_part(*s.spec, *spec)) {
            s.capture_in_flight = false;
            continue;  // the reservation goes with the dropped result
        }
        if (!grabbed) {
            s.error = probe_text ? *probe_text : grabbed.error().message();
            s.running = s.single_shot = s.capture_in_flight = false;
            s.notify();
            continue;
        }
        const LongFrame& frame = *grabbed;
        // The reservation was made for the size in the spec, so a frame of another size would
        // falsify the budget.
        if (frame->width != spec->area.width || frame->height != spec->area.height ||
            frame->pixels.size() != spec->frame_bytes) {
            s.error = untranslated("采集帧尺寸与选区不一致");
            s.running = s.single_shot = s.capture_in_flight = false;
            s.notify();
            continue;
        }
        std::erase_if(s.live_frames, [](const auto& weak) { return weak.expired(); });
        s.live_frames.push_back(frame);
        s.reads.push_back({epoch, sequence, ms_since(s.created, read_start), ms_since(s.created, read_end),
                           ms_since(read_start, read_end)});
        if (s.reads.size() > kReadRecords) s.reads.pop_front();

        // Frame and reservation are now one object: the bytes are returned when that object is
        // dropped, whether here, by a flush or by the consumer.
        std::optional<QueuedLongFrame> pending =
            QueuedLongFrame{read_start, read_end, epoch, sequence, spec->area, horizontal, frame, std::move(reservation)};
        while (s.queue.size() >= kQueueCapacity && !s.stopped && s.epoch == epoch) {
            // Only frames of one epoch, direction and area can belong to the same scroll.
            const bool same_run = std::all_of(s.queue.begin(), s.queue.end(), [&](const QueuedLongFrame& q) {
                return q.epoch == epoch && q.horizontal == horizontal && q.area == spec->area;
            });
            // Horizontal runs are left out because the comparison looks for shifts of whole rows.
            if (s.allow_coalescing && !horizontal && !s.drain_fence && same_run) {
                // These copies keep both frames alive if the consumer pops them while the lock is
                // released for the comparison.
                const LongFrame a = s.queue.front().frame;
                const LongFrame b = s.queue.back().frame;
                const std::uint64_t version = s.state_version;
                lock.unlock();
                const bool redundant = should_coalesce_middle_frame(*a, *b, *frame);
                lock.lock();
                // The verdict holds only for the queue it was made on; a pop, flush or moved area
                // in between changes the version and voids it.
                if (redundant && !s.stopped && s.epoch == epoch && s.state_version == version && s.allow_coalescing &&
                    !s.drain_fence && s.queue.size() >= kQueueCapacity) {
                    // With frames 1 and 2 queued and 3 just captured, the queue becomes 1 and 3,
                    // and frame 2 gives its bytes back.
                    s.queue.pop_back();
                    s.queue.push_back(std::move(*pending));
                    pending.reset();
                    s.coalesced_count = s.coalesced_count == std::numeric_limits<std::uint64_t>::max()
                                            ? s.coalesced_count
                                            : s.coalesced_count + 1;
                    s.bump();
                    break;
                }
            }
            if (s.queue.size() < kQueueCapacity || s.stopped || s.epoch != epoch) break;
            s.wait_reason = "queue-full";
            s.notify();
            // This wait has no time limit, so code that shortens the queue, stops the producer or
            // changes the epoch has to notify, or the thread would sleep on.
            s.changed.wait(lock, [&] { return s.queue.size() < kQueueCapacity || s.stopped || s.epoch != epoch; });
        }
        s.capture_in_flight = false;
        if (!s.stopped && s.epoch == epoch) {
            if (pending) {
                s.queue.push_back(std::move(*pending));
                s.bump();
            }
            s.peak_queue_depth = std::max<std::uint64_t>(s.peak_queue_depth, s.queue.size());
        }
        // Drops a frame that became stale while it waited and returns its bytes before the callers
        // are woken. After a move into the queue nothing is left to return.
        pending.reset();
        s.notify();
    }
}

}  // namespace

void hand_thread_to_cleanup(core::NamedThread thread) {
    // A stopped thread ends within one capture or stitch step. One that does not is let run on:
    // everything it touches it shares by reference, and waiting longer would stall the window.
    if (!thread.join_within(kCleanupWait)) std::fprintf(stderr, "lumetra: 长截图线程未及时结束，留待进程结束\n");
}

std::unique_ptr<LongCapturer> make_live_long_capturer() { return std::make_unique<LiveLongCapturer>(); }

// Holds the producer weakly, so a frame that outlives the shared state can still be destroyed;
// there is then no count left to correct.
RawReservation::RawReservation(std::weak_ptr<LongProducerShared> producer, std::uint64_t bytes)
    : producer_(std::move(producer)), bytes_(bytes) {
    if (auto shared = producer_.lock()) shared->reserved_raw_bytes += static_cast<std::int64_t>(bytes_);
}

// The source is left with 0 bytes, so the same reservation is not returned twice.
RawReservation::RawReservation(RawReservation&& other) noexcept
    : producer_(std::move(other.producer_)), bytes_(std::exchange(other.bytes_, 0)) {}

RawReservation& RawReservation::operator=(RawReservation&& other) noexcept {
    if (this != &other) {
        // The bytes held so far have to be returned before the members are overwritten, or they
        // would stay reserved for good.
        release();
        producer_ = std::move(other.producer_);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

RawReservation::~RawReservation() { release(); }

// Runs with the lock held when the queue is flushed and without it elsewhere, so it must not take
// the lock itself; the count is atomic for that reason.
void RawReservation::release() {
    if (bytes_ == 0) return;
    if (auto shared = producer_.lock()) {
        shared->reserved_raw_bytes -= static_cast<std::int64_t>(bytes_);
        shared->notify();
    }
    bytes_ = 0;
}

// Ends the thread when its last owner goes. The stop has to come first, since the loop runs until
// it sees that flag.
struct LongProducer::Handle {
    std::shared_ptr<LongProducerShared> shared;
    core::NamedThread thread;
    ~Handle() {
        shared->stop();
        hand_thread_to_cleanup(std::move(thread));
    }
};

LongProducerShared& LongProducer::shared() const { return *handle_->shared; }

core::Result<LongProducer> LongProducer::start(const core::DesktopRect& area, std::chrono::nanoseconds interval,
                                               std::shared_ptr<const LongValidityProbe> probe,
                                               std::unique_ptr<LongCapturer> capturer,
                                               std::optional<core::DesktopRect> bounds) {
    if (static_cast<std::uint64_t>(area.width) * area.height == 0) return core::Error::internal("采集尺寸无效");
    BRIVANTA_TRY(LongAreaSpec spec, make_long_area_spec(area, bounds.value_or(area), std::move(probe)));
    auto shared = std::make_shared<LongProducerShared>();
    shared->spec = std::make_shared<const LongAreaSpec>(std::move(spec));
    shared->interval = interval;
    if (!capturer) capturer = make_live_long_capturer();
    auto handle = std::make_shared<Handle>();
    handle->shared = shared;
    // The thread captures the shared state but not the handle; owning the handle would keep its
    // destructor, and so the stop, from running.
    handle->thread = core::NamedThread(
        "brivanta-long-producer",
        [shared, capturer = std::shared_ptr<LongCapturer>(std::move(capturer))](core::CancelToken) -> core::Result<void> {
            // A fault of the capturing thread reaches the session as the producer's error
            // instead of vanishing with the thread.
            try {
                run_producer(shared, *capturer);
            } catch (const std::exception& fault) {
                // The lock held by the loop was released as the exception left it, so it can be
                // taken again here.
                std::lock_guard lock(shared->lock);
                shared->error = core::BilingualText{std::string("长截图采集线程意外终止：") + fault.what(),
                                                    std::string("The long capture's capturing thread failed: ") +
                                                        fault.what()};
            }
            // Reached after a normal end and after a caught fault alike. The state below then
            // tells waiting callers that no more frames will come and that nothing is left to
            // quiet down.
            capturer->release();
            std::lock_guard lock(shared->lock);
            shared->running = shared->single_shot = false;
            shared->capture_in_flight = false;
            shared->producer_alive = false;
            shared->producer_quiesced = true;
            shared->capture = {};
            shared->notify();
            return core::ok();
        });
    return LongProducer(std::move(handle));
}

void LongProducer::set_mode(std::uint64_t epoch, bool horizontal, ProducerMode mode) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    s.enter_mode(epoch, horizontal, mode);
}

std::optional<QueuedLongFrame> LongProducer::pop_queued_frame(std::uint64_t expected_epoch) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    // Only the front is looked at, and a frame of another epoch stays where it is.
    if (s.queue.empty() || s.queue.front().epoch != expected_epoch) return std::nullopt;
    QueuedLongFrame frame = std::move(s.queue.front());
    s.queue.pop_front();
    s.bump();
    s.notify();
    return frame;
}

void LongProducer::note_processed_sequence(std::uint64_t sequence) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    // Reports may come out of order; a late, lower number does not move the mark back.
    s.processed_sequence = std::max(s.processed_sequence, sequence);
    s.notify();
}

bool LongProducer::is_queued_frame_current(const QueuedLongFrame& frame) const {
    const LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    if (s.stopped || frame.epoch != s.epoch || frame.area != s.spec->area || frame.horizontal != s.horizontal)
        return false;
    // With a fence at sequence 12, frame 12 still counts and frame 13 does not.
    return !s.drain_fence || frame.sequence <= s.drain_fence->sequence;
}

std::optional<core::BilingualText> LongProducer::take_error(std::uint64_t epoch) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    // An error of another epoch is left in place; one that matches is handed out once and then
    // cleared.
    if (epoch != s.epoch) return std::nullopt;
    return std::exchange(s.error, std::nullopt);
}

std::shared_ptr<const LongAreaSpec> LongProducer::current_area_spec() const {
    std::lock_guard lock(shared().lock);
    return shared().spec;
}

// Moves the area within the running epoch, so it is refused if the capturer would have to be
// reopened.
core::Result<void> LongProducer::move_area_live(const LongAreaSpec& spec) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    if (s.stopped || !same_capturer_part(*s.spec, spec)) return core::Error::internal("采集器已变化，不能实时移动选区");
    s.spec = std::make_shared<const LongAreaSpec>(spec);
    // Queued frames take on the new area, as they would otherwise no longer count as current. A
    // frame already popped keeps the old one.
    for (QueuedLongFrame& q : s.queue) q.area = spec.area;
    s.bump();
    s.notify();
    return core::ok();
}

core::Result<void> LongProducer::change_area_while_paused(std::uint64_t old_epoch, std::uint64_t new_epoch,
                                                          const LongAreaSpec& spec, bool horizontal) {
    if (new_epoch <= old_epoch) return core::Error::internal("选区代次必须递增");
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    // Besides the pause itself, no bytes may still be reserved: frames held by the consumer were
    // counted under the old spec.
    const bool fully_paused = !s.stopped && s.producer_alive && s.epoch == old_epoch && s.paused() &&
                              s.producer_quiesced && !s.capture_in_flight && s.queue.empty() && !s.drain_fence &&
                              s.reserved_raw_bytes.load() == 0;
    if (!fully_paused) return core::Error::internal("请先等待采集完全暂停再调整选区");
    s.spec = std::make_shared<const LongAreaSpec>(spec);
    s.epoch = new_epoch;
    s.horizontal = horizontal;
    // Asks for one frame of the new area, after which the producer is paused again.
    s.single_shot = true;
    s.processed_sequence = s.last_issued_sequence;
    s.peak_reserved_raw_bytes = 0;
    s.error.reset();
    s.producer_quiesced = false;
    s.bump();
    s.notify();
    return core::ok();
}

// Unlike the change while paused, this may interrupt a run: queued frames are flushed and a
// capture in progress becomes stale through the new epoch.
core::Result<void> LongProducer::restore_area(std::uint64_t new_epoch, const LongAreaSpec& spec, bool horizontal) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    if (s.stopped || new_epoch <= s.epoch) return core::Error::internal("选区请求已失效");
    s.spec = std::make_shared<const LongAreaSpec>(spec);
    s.enter_mode(new_epoch, horizontal, ProducerMode::pause);
    return core::ok();
}

bool LongProducer::reset_epoch(std::uint64_t epoch, bool horizontal) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    // While a fence is set, only the epoch it leads to is accepted; otherwise only the current
    // one.
    const bool allowed = !s.stopped && (s.drain_fence ? s.drain_fence->target_epoch == epoch : s.epoch == epoch);
    if (!allowed) return false;
    s.enter_mode(epoch, horizontal, ProducerMode::pause);
    return true;
}

// Stops new captures but lets those already issued go through. If 12 was the last number issued,
// the frame may still be in the read, and the fence is reached only after it is queued, popped and
// reported as processed.
DrainFence LongProducer::set_drain_fence(std::uint64_t target_epoch) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    s.drain_fence = DrainFence{s.epoch, target_epoch, s.last_issued_sequence};
    s.running = s.single_shot = false;
    s.bump();
    s.notify();
    return *s.drain_fence;
}

bool LongProducer::is_drain_fence_reached(const DrainFence& fence) const {
    const LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    // An empty queue alone is not enough: a frame may still be in capture, or popped but not yet
    // processed.
    return s.drain_fence == fence && s.producer_quiesced && !s.capture_in_flight && s.queue.empty() &&
           s.processed_sequence >= fence.sequence;
}

bool LongProducer::complete_drain_fence(const DrainFence& fence) {
    if (!is_drain_fence_reached(fence)) return false;
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    // The lock was free since the check above, so the fence may have been replaced or cleared.
    if (s.drain_fence != fence) return false;
    // No flush is needed, since the fence is reached only with an empty queue.
    s.epoch = fence.target_epoch;
    s.drain_fence.reset();
    s.bump();
    s.notify();
    return true;
}

void LongProducer::set_allow_coalescing(bool allow) {
    std::lock_guard lock(shared().lock);
    shared().allow_coalescing = allow;
    // The new version also voids a comparison under way, even if the setting is switched back
    // before it ends.
    shared().bump();
    shared().notify();
}

void LongProducer::set_capture_interval(std::chrono::nanoseconds interval) {
    std::lock_guard lock(shared().lock);
    // Applies from the next capture on; a deadline already set is kept.
    shared().interval = interval;
    shared().notify();
}

std::optional<core::Result<std::uint64_t>> LongProducer::post_fenced_scroll_step(
    std::uint64_t epoch, const std::function<core::Result<void>()>& post) {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    if (s.stopped || !s.running || s.epoch != epoch || s.drain_fence) return std::nullopt;
    // Posted under the lock, so no capture can be issued between the step and the number returned.
    // If that number is 7, frame 8 and later ones started after the step. The callback must not
    // call back into this producer, as the lock is already held.
    if (auto posted = post(); !posted) return core::Result<std::uint64_t>(posted.error());
    return core::Result<std::uint64_t>(s.last_issued_sequence);
}

PipelineProbe LongProducer::snapshot() const {
    LongProducerShared& s = shared();
    std::lock_guard lock(s.lock);
    PipelineProbe p;
    p.epoch = s.epoch;
    p.last_issued_sequence = s.last_issued_sequence;
    p.processed_sequence = s.processed_sequence;
    p.queue_depth = s.queue.size();
    p.peak_queue_depth = s.peak_queue_depth;
    p.capture_in_flight = s.capture_in_flight;
    p.producer_alive = s.producer_alive;
    p.producer_quiesced = s.producer_quiesced;
    p.reserved_raw_bytes = s.reserved_raw_bytes.load();
    p.peak_reserved_raw_bytes = s.peak_reserved_raw_bytes;
    // Expired entries are dropped first; the sum then covers each captured frame still alive,
    // wherever it is held, while the reserved count also includes a capture in progress.
    std::erase_if(s.live_frames, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : s.live_frames)
        if (auto frame = weak.lock()) p.raw_bytes += frame->pixels.size();
    p.raw_budget_bytes = s.spec->raw_budget_bytes;
    p.max_raw_slots = s.spec->max_raw_slots;
    p.capture = s.capture;
    p.drain_fence = s.drain_fence;
    p.wait_reason = s.wait_reason;
    p.error = s.error;
    p.coalesced_count = s.coalesced_count;
    p.allow_coalescing = s.allow_coalescing;
    p.reads.assign(s.reads.begin(), s.reads.end());
    return p;
}

// Only asks the thread to end; waiting for it is left to the handle.
void LongProducer::stop() { shared().stop(); }

void LongProducer::wait_for_change(std::chrono::milliseconds limit) const {
    const LongProducerShared& s = shared();
    std::unique_lock lock(s.lock);
    const std::uint64_t version = s.state_version;
    const std::uint64_t sequence = s.last_issued_sequence;
    // A notification alone does not end the wait; the version, the last issued number or the stop
    // flag has to change. Changes made before the call are not seen, so callers test their own
    // condition first and again afterwards.
    s.changed.wait_for(lock, limit, [&] { return s.state_version != version || s.last_issued_sequence != sequence || s.stopped; });
}

}  // namespace brivanta::long_clip
