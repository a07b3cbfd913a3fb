/*
 * Runs one long capture on a consumer thread that takes frames from the producer, stitches them
 * into a growing image and publishes a snapshot and document for the caller's thread to read.
 * Requests travel the other way through a small queue, while live moves wait in a slot of their
 * own. Both sides meet in one shared state that the session and the consumer hold jointly, so it
 * outlives the session object. Area changes rest on a version number: the caller raises it, the
 * consumer adopts it at the start of its next turn, and work begun under an older version is
 * dropped. An area change therefore needs a paused capture first, and then a first frame that
 * confirms it or rolls it back.
 */
#include "long_clip/long_capture_session.hpp"

#include <atomic>
#include <condition_variable>
#include <limits>

#include <fmt/format.h>

#include "core/named_thread.hpp"
#include "long_clip/long_area_spec.hpp"

namespace brivanta::long_clip {

// A new area asked for while paused, waiting for its first frame.
struct PendingArea {
    core::DesktopRect area;
    // True stitches the first frame onto a copy of the existing image; false starts a new image
    // from that frame.
    bool continue_image = false;
    std::shared_ptr<const LongAreaSpec> previous;  // restored on cancel or failure
    std::uint64_t version = 0;                     // the capture version its frames carry
};

// State shared by the session and the consumer thread. `lock` guards the fields the two sides
// exchange, apart from `live_move`, which has `live_lock`, and `stop_requested`, which is atomic
// so that the loop can test it without locking.
struct LongSessionShared {
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    LongSnapshot snapshot;
    // Empty until the first document is published, which is also how request_area_change knows
    // that something has been captured.
    std::optional<LongDocument> result;
    std::deque<LongRequest> requests;
    // Set in the same locked step that takes a request off the queue, so an observer sees the
    // request either queued or being handled, with no gap between.
    bool handling_request = false;
    LongCaptureConfig config;
    // Frames of older versions belong to an area given up; every area change makes a new one.
    std::uint64_t capture_version = 0;
    std::optional<PendingArea> pending;
    // The live-move slot has its own lock, never held together with `lock`.
    std::mutex live_lock;
    std::optional<LongAreaSpec> live_move;
    std::atomic<bool> stop_requested{false};
    // Set together with the final phase under `lock`, so whoever sees it true also sees the last
    // snapshot.
    bool consumer_exited = false;
    std::optional<LongProducer> producer;
    core::NamedThread consumer;
};

namespace {

// Counts waiting requests only: the one being handled has already left the queue, so eight more
// can wait behind it.
constexpr std::size_t kRequestCapacity = 8;

core::BilingualText capturing_text() {
    return {"正在采集：滚动页面即可拼接，Enter 完成", "Capturing: scroll the page to stitch; Enter finishes"};
}

// The consumer's own state: everything the frames change lives on its thread.
struct Consumer {
    Consumer(std::shared_ptr<LongSessionShared> s, LongProducer p, LongCaptureConfig c, core::DesktopRect a,
             LongScrollHooks h)
        : shared(std::move(s)), producer(std::move(p)), config(c), area(a), hooks(std::move(h)) {}

    std::shared_ptr<LongSessionShared> shared;
    LongProducer producer;
    LongCaptureConfig config;
    core::DesktopRect area;
    LongScrollHooks hooks;
    // Empty until the first frame has started an image; code that publishes a document relies on
    // it being set.
    std::optional<LongStitcher> stitcher;
    // Set only while auto-scroll runs; its presence is the test for that.
    std::optional<AutoScrollPacer> pacer;
    // Where the pointer stood before auto-scroll moved it; empty when there is nothing to put
    // back.
    std::optional<core::Point<std::int32_t>> pointer_home;
    // The capture version this thread works under. It trails `capture_version` from the moment the
    // caller changes the area until follow_version runs, and that difference exposes stale work.
    std::uint64_t epoch = 0;
    bool paused = false;

    // The change runs with `lock` held, and the mutex is not recursive, so the callback must not
    // call anything that takes the lock again. It should only fill in fields.
    void publish(const std::function<void(LongSnapshot&)>& change) {
        std::lock_guard guard(shared->lock);
        change(shared->snapshot);
        ++shared->snapshot.revision;
        shared->changed.notify_all();
    }

    // An empty `stop` means the scroll was ended by a request, a pause or the session's end and
    // shows Off; otherwise the pacer's or hook's reason becomes the phase and text. The pointer
    // goes back before the new status is published.
    void end_auto_scroll(std::optional<AutoScrollStop> stop) {
        pacer.reset();
        if (pointer_home && hooks.put_pointer_back) hooks.put_pointer_back(*pointer_home);
        pointer_home.reset();
        publish([&](LongSnapshot& s) {
            s.auto_scroll.active = false;
            s.auto_scroll.phase = stop ? stop->code : AutoScrollPhase::Off;
            s.auto_scroll.status = stop ? stop->message
                                        : core::BilingualText{"已停止自动滚动，仍可手动滚动采集",
                                                              "Auto-scroll stopped; you can still scroll manually to capture"};
        });
    }

    void start_auto_scroll(bool reverse) {
        if (!hooks.post_notch) return;
        // A second start while scrolling keeps the first remembered position, so the pointer
        // finally returns to where the user left it and not to the middle of the area. For x = 100
        // and width 801 the target is 100 + 400 = 500.
        if (!pointer_home && hooks.move_pointer_in)
            pointer_home = hooks.move_pointer_in({area.x + static_cast<std::int32_t>(area.width / 2),
                                                  area.y + static_cast<std::int32_t>(area.height / 2)});
        // Replaces a running pacer outright, so asking for the other direction needs no stop in
        // between.
        pacer = AutoScrollPacer::start(1, reverse, PacerClock::now());
        publish([&](LongSnapshot& s) {
            s.auto_scroll = {true, AutoScrollPhase::Settling, auto_scroll_progress_text(AutoScrollPhase::Settling), 0};
        });
    }

    void handle(LongRequest request) {
        switch (request) {
            case LongRequest::pause:
            case LongRequest::resume:
                paused = request == LongRequest::pause;
                producer.set_mode(epoch, config.stitch.horizontal, paused ? ProducerMode::pause : ProducerMode::run);
                // A paused capture brings no frames for the pacer to judge, so auto-scroll ends
                // here; resuming does not start it again.
                if (paused && pacer) end_auto_scroll(std::nullopt);
                publish([&](LongSnapshot& s) {
                    s.phase = paused ? LongPhase::Paused : LongPhase::Capturing;
                    s.status = paused ? core::BilingualText{"已暂停", "Paused"} : capturing_text();
                });
                break;
            case LongRequest::undo:
                if (stitcher && stitcher->undo()) publish_document(StitchOutcome::Unchanged, std::nullopt);
                break;
            case LongRequest::auto_scroll_forward:
            case LongRequest::auto_scroll_reverse: start_auto_scroll(request == LongRequest::auto_scroll_reverse); break;
            case LongRequest::auto_scroll_off:
                if (pacer) end_auto_scroll(std::nullopt);
                break;
        }
    }

    // Needs a stitcher. The document is built before the lock is taken, which keeps readers from
    // waiting on it, and its sizes are copied out before it is moved into `result`.
    void publish_document(StitchOutcome outcome, std::optional<core::BilingualText> note) {
        LongDocument doc = stitcher->document();
        std::lock_guard guard(shared->lock);
        LongSnapshot& s = shared->snapshot;
        s.width = doc.width;
        s.height = doc.height;
        s.viewport = doc.viewport;
        s.last_outcome = outcome;
        s.note = std::move(note);
        s.can_undo = false;
        shared->result = std::move(doc);
        ++s.revision;
        shared->changed.notify_all();
    }

    // The version and area the UI thread's area operations left; read before every step.
    void follow_version() {
        std::lock_guard guard(shared->lock);
        if (epoch == shared->capture_version) return;
        epoch = shared->capture_version;
        // During an area change `region` still holds the old area, since the new one stands in
        // `pending_region` until its frame is confirmed. After a cancel it holds the restored one.
        area = shared->snapshot.region;
        // Versions are raised by the caller only for area changes and cancels, and both leave the
        // capture paused, so the local flag is brought into line.
        paused = true;
    }

    void apply_live_move() {
        std::optional<LongAreaSpec> move;
        {
            std::lock_guard guard(shared->live_lock);
            // The swap empties the slot, so a move is tried once: one found while paused or
            // refused below is dropped and does not resurface after a resume.
            move.swap(shared->live_move);
        }
        if (!move || paused) return;
        // Held across the checks and the producer call, so that no area change, cancel or new
        // version can slip in between them.
        std::lock_guard guard(shared->lock);
        if (shared->stop_requested || shared->pending || epoch != shared->capture_version) return;
        if (!producer.move_area_live(*move)) return;
        area = move->area;
        shared->snapshot.region = area;
        ++shared->snapshot.revision;
        shared->changed.notify_all();
    }

    // Answers a copy, so the lock is free during the slow stitching that follows. The price is
    // that the pending change may be gone by then, which confirm_area checks again.
    std::optional<PendingArea> pending_for(const QueuedLongFrame& queued) const {
        std::lock_guard guard(shared->lock);
        if (!shared->pending || shared->pending->version != queued.epoch) return std::nullopt;
        return shared->pending;
    }

    // The first frame of a new area: stitched onto the long image or the start of a new one.
    void confirm_area(const QueuedLongFrame& queued, const PendingArea& pending) {
        std::optional<LongStitcher> next;
        StitchOutcome outcome = StitchOutcome::Added;
        if (pending.continue_image) {
            if (!stitcher) {
                return roll_back({"还没有拼接成功的内容，暂不能移动选区", "Nothing has been stitched yet; the area can't move"});
            }
            const auto& last = stitcher->state().last_frame;
            // Unchanged alone does not prove that the new area fits the image. It is accepted only
            // when the frame has the same size and equal pixels as the last one, as when a page
            // looks the same at both positions.
            const bool identical = last && last->width == queued.frame->width && last->height == queued.frame->height &&
                                   last->pixels == queued.frame->pixels;
            // Stitching works on a copy, so a refused or failed frame leaves the existing image as
            // it was.
            next = *stitcher;
            auto step = next->stitch_next_frame(queued.frame);
            if (!step) return roll_back(step.error().message());
            outcome = step->outcome;
            const bool accepted = outcome == StitchOutcome::ViewportOnly || outcome == StitchOutcome::Added ||
                                  (outcome == StitchOutcome::Unchanged && identical);
            if (!accepted) {
                return roll_back({"新选区未可靠匹配原长图，请减小移动距离或重新采集",
                                  "The new area doesn't reliably match the long image; move less or capture again"});
            }
        } else {
            auto started = LongStitcher::start(queued.frame, config.stitch);
            if (!started) return roll_back(started.error().message());
            next = std::move(*started);
        }
        {
            std::lock_guard guard(shared->lock);
            // A cancel or the stop got there first: the frame belongs to an area given up.
            if (shared->stop_requested || !shared->pending || shared->pending->version != epoch) return;
            shared->pending.reset();
            shared->snapshot.pending_region.reset();
            shared->snapshot.region = pending.area;
            shared->snapshot.phase = LongPhase::Paused;
            shared->snapshot.status = {"新选区已确认，采集暂停；可继续滚动或输出",
                                       "New area confirmed and capturing paused; keep scrolling or export"};
        }
        // The consumer's own fields follow only once the change is settled under the lock; the
        // early returns above leave area and stitcher untouched.
        area = pending.area;
        paused = true;
        stitcher = std::move(next);
        publish_document(outcome, std::nullopt);
    }

    // Puts the area in force before the pending change back; a newer request or the stop decides
    // when the change is no longer the one published.
    void roll_back(const core::BilingualText& reason) {
        std::lock_guard guard(shared->lock);
        // The maximum version is excluded because epoch + 1 would wrap to 0 and could no longer be
        // told apart from the first version.
        if (shared->stop_requested || !shared->pending || shared->pending->version != epoch ||
            epoch == std::numeric_limits<std::uint64_t>::max())
            return;
        // Holds its own reference to the old area, which is still read after `pending` has been
        // cleared.
        const auto previous = shared->pending->previous;
        // The producer goes first: if it refuses, the session's version, area and pending change
        // stay as they are.
        if (!producer.restore_area(epoch + 1, *previous, config.stitch.horizontal)) return;
        // Both counters move together, so follow_version sees no difference. With a refused area
        // at version 5 the restored one runs as 6, and frames tagged 5 no longer match.
        epoch = shared->capture_version = epoch + 1;
        area = previous->area;
        paused = true;
        shared->pending.reset();
        LongSnapshot& snap = shared->snapshot;
        snap.pending_region.reset();
        snap.region = area;
        snap.phase = LongPhase::Paused;
        snap.status = {fmt::format("调整选区失败：{}；原长图和选区已保留", reason.zh),
                       fmt::format("Adjusting the area failed: {}; the original long image and area are kept", reason.en)};
        ++snap.revision;
        shared->changed.notify_all();
    }

    void take_frame(const QueuedLongFrame& queued) {
        ++frames;
        // A frame carrying the pending change's version decides that change and takes no part in
        // the normal stitching below.
        if (auto pending = pending_for(queued)) return confirm_area(queued, *pending);
        if (!stitcher) {
            auto started = LongStitcher::start(queued.frame, config.stitch);
            if (!started) return fail(started.error().message());
            stitcher = std::move(*started);
            publish([&](LongSnapshot& s) {
                s.phase = LongPhase::Capturing;
                s.status = capturing_text();
                s.frames = frames;
            });
            publish_document(StitchOutcome::Added, std::nullopt);
            return;
        }
        auto step = stitcher->stitch_next_frame(queued.frame);
        if (!step) return fail(step.error().message());
        publish([&](LongSnapshot& s) { s.frames = frames; });
        // An Unchanged frame without a note only raises the frame count; building and publishing
        // the document again would bring nothing new.
        if (step->outcome != StitchOutcome::Unchanged || step->note) publish_document(step->outcome, step->note);
        if (!pacer) return;
        // The pacer follows movement along the scroll axis only, so it gets x for a horizontal
        // capture and y for a vertical one.
        const std::int64_t position = config.stitch.horizontal ? step->viewport.x : step->viewport.y;
        const auto decision = observe_auto_scroll_frame(*pacer, 1, queued.sequence, step->outcome, step->displacement,
                                                        position, step->quality, PacerClock::now());
        act_on(decision);
    }

    // Must be called with a pacer set. A stop ends the scroll, a step is posted and noted, and any
    // other decision only publishes the pacer's current progress.
    void act_on(const AutoScrollDecision& decision) {
        if (decision.kind == AutoScrollDecision::Kind::Stop) return end_auto_scroll(decision.stop);
        if (decision.kind == AutoScrollDecision::Kind::SendStep) {
            const bool reverse = pacer->reverse;
            const bool horizontal = config.stitch.horizontal;
            // The notch is posted from inside the producer's call and under the current epoch, so
            // the producer can tie the step to its frame sequence.
            auto fence = producer.post_fenced_scroll_step(epoch, [&] { return hooks.post_notch(reverse, horizontal); });
            // Two layers of answer: an empty one means there is no step to note and the pacer is
            // left alone, while an error inside it means the notch failed and ends the scroll as
            // Blocked.
            if (!fence) return;
            if (!*fence) return end_auto_scroll(AutoScrollStop{AutoScrollPhase::Blocked, fence->error().message()});
            note_auto_scroll_step(*pacer, **fence, PacerClock::now());
        }
        publish([&](LongSnapshot& s) {
            s.auto_scroll.phase = pacer->phase;
            s.auto_scroll.status = auto_scroll_progress_text(pacer->phase);
            s.auto_scroll.steps = pacer->steps;
        });
    }

    bool area_change_pending() const {
        std::lock_guard guard(shared->lock);
        return shared->pending && shared->pending->version == epoch;
    }

    // A failure while a new area waits for its frame only rolls the area back; the long image
    // and the area before it stay as they were.
    void fail(core::BilingualText message) {
        if (area_change_pending()) return roll_back(message);
        // The loop goes on after a failure, so later requests are still served; the image stitched
        // so far stays published.
        producer.set_mode(epoch, config.stitch.horizontal, ProducerMode::pause);
        paused = true;
        publish([&](LongSnapshot& s) {
            s.phase = LongPhase::Failed;
            s.status = std::move(message);
        });
    }

    void run() {
        while (!shared->stop_requested) {
            // Comes first in each turn, because the requests, errors and frames handled below are
            // all addressed by epoch.
            follow_version();
            std::optional<LongRequest> request;
            {
                std::lock_guard guard(shared->lock);
                if (!shared->requests.empty()) {
                    request = shared->requests.front();
                    shared->requests.pop_front();
                    shared->handling_request = true;
                }
            }
            if (request) {
                handle(*request);
                std::lock_guard guard(shared->lock);
                shared->handling_request = false;
                // Back to the top after each request, so queued requests are worked off before the
                // next frame. A pause therefore takes effect before further stitching.
                continue;
            }
            apply_live_move();
            if (auto error = producer.take_error(epoch)) fail(*error);
            if (auto queued = producer.pop_queued_frame(epoch)) {
                producer.note_processed_sequence(queued->sequence);
                take_frame(*queued);
                continue;
            }
            // Reached only when no frame was waiting. Frames drive the pacer otherwise, so this
            // check lets it stop when frames fail to arrive.
            if (pacer) {
                const auto decision = check_auto_scroll_config(*pacer, 1, PacerClock::now());
                if (decision.kind == AutoScrollDecision::Kind::Stop) end_auto_scroll(decision.stop);
            }
            // The limit brings the loop back to look at the stop flag, the requests and the live
            // move even when the producer reports no change.
            producer.wait_for_change(std::chrono::milliseconds(50));
        }
        // Puts the pointer back if the capture is stopped in the middle of auto-scroll.
        if (pacer) end_auto_scroll(std::nullopt);
        producer.stop();
    }

    std::uint64_t frames = 0;
};

}  // namespace

core::Result<void> validate_long_capture_area(const LongCaptureConfig& config, const core::DesktopRect& area) {
    const bool horizontal = config.stitch.horizontal;
    // The content axis is the one that scrolls. An 800 by 600 area has content 600 and cross 800
    // when vertical, and the reverse when horizontal.
    const std::uint64_t content = horizontal ? area.width : area.height;
    const std::uint64_t cross = horizontal ? area.height : area.width;
    // Widened to 64 bits before multiplying, because the per-side limit is checked only afterwards
    // and huge sides would overflow 32 bits.
    if (cross < 32 || content < 64 || static_cast<std::uint64_t>(area.width) * area.height > kLongMaxPixels)
        return core::Error::bad_input({"长截图内容轴至少 64 像素、另一边至少 32 像素，且不超过 3200 万像素",
                                       "A long capture needs at least 64 pixels along the content axis and 32 on the "
                                       "other side, up to 32 megapixels"});
    if (area.width > 16384 || area.height > 16384)
        return core::Error::bad_input({"采集选区每边不能超过 16384 像素；拼接结果可超过此范围",
                                       "Each side of the capture area must be at most 16384 pixels; the stitched "
                                       "result can be larger"});
    if (config.capture_interval < std::chrono::milliseconds(16) || config.capture_interval > std::chrono::milliseconds(500))
        return core::Error::bad_input({"采集间隔须为 16–500 毫秒", "The capture interval must be 16–500 ms"});
    // Fixed bands take away from the scrolling part: with 80 leading and 40 trailing pixels the
    // content axis needs at least 64 + 80 + 40 = 184. An absent band counts as 0 here.
    if (content < 64ull + config.stitch.leading_band.value_or(0) + config.stitch.trailing_band.value_or(0))
        return core::Error::bad_input({"固定边带之后至少要保留 64 像素可滚动内容",
                                       "At least 64 pixels of scrollable content must remain after the fixed bands"});
    // The far edge must fit a signed 32-bit coordinate. For x = 2147483000 a width of 647 passes,
    // while 648 reaches 2^31 and is refused.
    if (static_cast<std::int64_t>(area.x) + area.width >= (std::int64_t{1} << 31) ||
        static_cast<std::int64_t>(area.y) + area.height >= (std::int64_t{1} << 31))
        return core::Error::bad_input({"长截图物理范围溢出", "The long capture area lies beyond the screen coordinate range"});
    return core::ok();
}

LongCaptureSession::LongCaptureSession(std::shared_ptr<LongSessionShared> shared) : shared_(std::move(shared)) {}
LongCaptureSession::LongCaptureSession(LongCaptureSession&&) noexcept = default;
LongCaptureSession& LongCaptureSession::operator=(LongCaptureSession&& other) noexcept {
    if (this != &other) {
        if (shared_) request_stop();
        shared_ = std::move(other.shared_);
    }
    return *this;
}

LongCaptureSession::~LongCaptureSession() {
    // A moved-from session has no state left and nothing to stop.
    if (!shared_) return;
    // Must finish before the lock below is taken, since it locks the same mutex itself.
    request_stop();
    std::lock_guard guard(shared_->lock);
    hand_thread_to_cleanup(std::move(shared_->consumer));
}

core::Result<LongCaptureSession> LongCaptureSession::start(const core::DesktopRect& area, const LongCaptureConfig& config,
                                                           LongScrollHooks hooks, std::unique_ptr<LongCapturer> capturer,
                                                           std::optional<core::DesktopRect> bounds) {
    BRIVANTA_TRY_VOID(validate_long_capture_area(config, area));
    BRIVANTA_TRY(LongProducer producer,
                 LongProducer::start(area, config.capture_interval, nullptr, std::move(capturer), bounds));
    // Version 0 matches the initial `capture_version` and the consumer's initial epoch, so the
    // first frames are accepted without an area change.
    producer.set_mode(0, config.stitch.horizontal, ProducerMode::run);
    auto shared = std::make_shared<LongSessionShared>();
    shared->snapshot.status = {"正在准备采集…", "Preparing to capture…"};
    shared->snapshot.region = area;
    shared->config = config;
    shared->producer = producer;
    auto consumer = std::make_shared<Consumer>(shared, producer, config, area, std::move(hooks));
    // The lambda keeps the consumer alive, and the consumer keeps the shared state alive, so the
    // thread can finish after the session object is gone.
    shared->consumer = core::NamedThread("brivanta-long-consumer", [consumer](core::CancelToken) -> core::Result<void> {
        try {
            consumer->run();
        } catch (const std::exception& fault) {
            consumer->producer.stop();
            consumer->publish([&](LongSnapshot& s) {
                s.phase = LongPhase::Failed;
                s.status = {std::string("长截图拼接线程意外终止：") + fault.what(),
                            std::string("The long capture's stitching thread failed: ") + fault.what()};
            });
        }
        std::lock_guard guard(consumer->shared->lock);
        LongSnapshot& s = consumer->shared->snapshot;
        if (s.phase != LongPhase::Failed) {
            s.phase = LongPhase::Stopped;
            s.status = {"已停止采集", "Capture stopped"};
        }
        ++s.revision;
        consumer->shared->consumer_exited = true;
        consumer->shared->changed.notify_all();
        return core::ok();
    });
    return LongCaptureSession(std::move(shared));
}

void LongCaptureSession::request(LongRequest request) {
    std::lock_guard guard(shared_->lock);
    // A full channel drops the request: the view sends at most a few per keypress.
    if (shared_->requests.size() < kRequestCapacity) shared_->requests.push_back(request);
    shared_->changed.notify_all();
}

void LongCaptureSession::request_stop() {
    // Only the first call does the work, so the destructor may follow an explicit stop. The flag
    // is set before the lock is taken, so the consumer can notice it without waiting.
    if (shared_->stop_requested.exchange(true)) return;
    std::lock_guard guard(shared_->lock);
    if (shared_->producer) shared_->producer->stop();
    // Once the consumer has ended, its final phase stands; writing Stopping over it would leave a
    // phase that nobody finishes.
    if (!shared_->consumer_exited) {
        shared_->snapshot.phase = LongPhase::Stopping;
        shared_->snapshot.status = {"正在停止采集并释放资源…", "Stopping capture and releasing resources…"};
        ++shared_->snapshot.revision;
    }
    shared_->changed.notify_all();
}

namespace {

core::Error area_refusal(std::string zh, std::string en) { return core::Error::bad_input({std::move(zh), std::move(en)}); }

// The position across the scroll axis, which a continued image and a live move keep.
bool keeps_cross_position(const core::DesktopRect& a, const core::DesktopRect& b, bool horizontal) {
    return horizontal ? a.y == b.y : a.x == b.x;
}

}  // namespace

// Works in two locked stages with the validation between them unlocked. The version read in the
// first stage is compared in the second, so a change made in the gap refuses the request instead
// of being overwritten.
core::Result<void> LongCaptureSession::request_area_change(const core::DesktopRect& area, bool continue_image) {
    LongSessionShared& s = *shared_;
    std::unique_lock guard(s.lock);
    if (s.snapshot.phase != LongPhase::Paused || s.handling_request || !s.requests.empty() || !s.result || s.pending) {
        return area_refusal("请先成功采集并等待完全暂停再调整选区",
                            "Capture successfully and wait until fully paused before adjusting the area");
    }
    if (!s.producer) return core::Error::internal("采集器尚未初始化");
    const auto probe = s.producer->snapshot();
    // The Paused phase alone is not enough: a grab in flight, a queued frame or an open fence
    // could still deliver something from the old area.
    if (probe.capture_in_flight || probe.queue_depth != 0 || probe.drain_fence) {
        return area_refusal("请先等待采集完全暂停再调整选区", "Wait until capturing is fully paused before adjusting the area");
    }
    const auto current = s.producer->current_area_spec();
    const std::uint64_t version = s.capture_version;
    const LongCaptureConfig config = s.config;
    guard.unlock();

    BRIVANTA_TRY_VOID(validate_long_capture_area(config, area));
    const bool horizontal = config.stitch.horizontal;
    if (continue_image && (area.width != current->area.width || area.height != current->area.height ||
                           !keeps_cross_position(area, current->area, horizontal))) {
        return area_refusal("继续长图只支持同尺寸沿滚动轴移动",
                            "Continuing a long image only supports moving the same-size area along the scroll axis");
    }
    // Returns before a version is used up, so no confirming frame is awaited and the phase stays
    // Paused.
    if (area == current->area) return core::ok();
    BRIVANTA_TRY(LongAreaSpec spec, make_long_area_spec(area, current->bounds, current->probe));

    guard.lock();
    if (s.capture_version != version || s.pending || s.snapshot.phase != LongPhase::Paused || s.handling_request ||
        !s.requests.empty()) {
        return area_refusal("采集状态已变化，请先等待完全暂停", "The capture state changed; wait until it's fully paused");
    }
    if (version == std::numeric_limits<std::uint64_t>::max()) return core::Error::internal("采集版本溢出");
    // The producer switches first, and its refusal returns with the version, pending change and
    // snapshot untouched.
    BRIVANTA_TRY_VOID(s.producer->change_area_while_paused(version, version + 1, spec, horizontal));
    s.capture_version = version + 1;
    // `current` is the spec in force until now, kept so that a cancel or rollback can restore it
    // exactly.
    s.pending = PendingArea{area, continue_image, current, version + 1};
    s.snapshot.pending_region = area;
    s.snapshot.phase = LongPhase::Starting;
    s.snapshot.status = {"正在确认新选区，原长图已保留…", "Confirming the new area; the original long image is kept…"};
    ++s.snapshot.revision;
    s.changed.notify_all();
    return core::ok();
}

// Success means the move is waiting, not that it has happened: the consumer applies it on a later
// turn and drops it if the capture has paused or changed version by then.
core::Result<void> LongCaptureSession::move_area_live(const core::DesktopRect& area) {
    LongSessionShared& s = *shared_;
    std::shared_ptr<const LongAreaSpec> current;
    {
        std::lock_guard guard(s.lock);
        if (s.snapshot.phase != LongPhase::Capturing || s.pending || !s.producer) {
            return area_refusal("采集未在进行，不能实时移动选区", "Capturing isn't running; can't move the area live");
        }
        if (!keeps_cross_position(area, s.snapshot.region, s.config.stitch.horizontal)) {
            return area_refusal("采集中只能沿滚动方向移动选区", "While capturing, the area only moves along the scroll direction");
        }
        current = s.producer->current_area_spec();
    }
    BRIVANTA_TRY(LongAreaSpec spec, make_moved_area_spec(*current, area));
    // `lock` was released at the end of the block above, which keeps the two locks from being held
    // together.
    std::lock_guard guard(s.live_lock);
    s.live_move = std::move(spec);
    return core::ok();
}

// Can race with the consumer stitching the first frame. Whichever takes the lock first wins:
// clearing `pending` here makes confirm_area and roll_back return without effect, and if they
// cleared it first, this call answers an error.
core::Result<void> LongCaptureSession::cancel_area_change() {
    LongSessionShared& s = *shared_;
    std::lock_guard guard(s.lock);
    if (!s.pending) return core::Error::bad_input(core::BilingualText::untranslated("没有待确认的新选区"));
    const std::uint64_t version = s.capture_version;
    if (version == std::numeric_limits<std::uint64_t>::max()) return core::Error::internal("采集版本溢出");
    const auto previous = s.pending->previous;
    BRIVANTA_TRY_VOID(s.producer->restore_area(version + 1, *previous, s.config.stitch.horizontal));
    // The consumer picks up the new version in follow_version; frames still tagged with the
    // cancelled one no longer match.
    s.capture_version = version + 1;
    s.pending.reset();
    s.snapshot.pending_region.reset();
    s.snapshot.region = previous->area;
    s.snapshot.phase = LongPhase::Paused;
    s.snapshot.status = {"已取消新选区，原长图和选区已保留", "New area canceled; the original long image and area are kept"};
    ++s.snapshot.revision;
    s.changed.notify_all();
    return core::ok();
}

std::optional<core::DesktopRect> LongCaptureSession::capture_bounds() const {
    std::lock_guard guard(shared_->lock);
    if (!shared_->producer) return std::nullopt;
    return shared_->producer->current_area_spec()->bounds;
}

LongSnapshot LongCaptureSession::snapshot() const {
    std::lock_guard guard(shared_->lock);
    LongSnapshot now = shared_->snapshot;
    now.busy = shared_->handling_request || !shared_->requests.empty();
    return now;
}

std::optional<LongDocument> LongCaptureSession::document() const {
    std::lock_guard guard(shared_->lock);
    return shared_->result;
}

bool LongCaptureSession::finished() const {
    std::lock_guard guard(shared_->lock);
    return shared_->consumer_exited;
}

void LongCaptureSession::wait_for_update(std::chrono::milliseconds limit) const {
    std::unique_lock guard(shared_->lock);
    // Read on entry, so only a revision published after this call counts. Once the consumer has
    // ended the wait returns at once; otherwise it lasts until a change or the limit.
    const std::uint64_t revision = shared_->snapshot.revision;
    shared_->changed.wait_for(guard, limit,
                              [&] { return shared_->snapshot.revision != revision || shared_->consumer_exited; });
}

}  // namespace brivanta::long_clip
