#include "long_clip/long_capture_session.hpp"

#include <atomic>
#include <condition_variable>

#include "core/named_thread.hpp"

namespace brivanta::long_clip {

struct LongSessionShared {
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    LongSnapshot snapshot;
    std::optional<LongDocument> result;
    std::deque<LongRequest> requests;
    std::atomic<bool> stop_requested{false};
    bool consumer_exited = false;
    std::optional<LongProducer> producer;
    core::NamedThread consumer;
};

namespace {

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
    std::optional<LongStitcher> stitcher;
    std::optional<AutoScrollPacer> pacer;
    std::optional<core::Point<std::int32_t>> pointer_home;
    std::uint64_t epoch = 0;
    bool paused = false;

    void publish(const std::function<void(LongSnapshot&)>& change) {
        std::lock_guard guard(shared->lock);
        change(shared->snapshot);
        ++shared->snapshot.revision;
        shared->changed.notify_all();
    }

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
        if (!pointer_home && hooks.move_pointer_in)
            pointer_home = hooks.move_pointer_in({area.x + static_cast<std::int32_t>(area.width / 2),
                                                  area.y + static_cast<std::int32_t>(area.height / 2)});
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

    void take_frame(const QueuedLongFrame& queued) {
        ++frames;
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
        if (step->outcome != StitchOutcome::Unchanged || step->note) publish_document(step->outcome, step->note);
        if (!pacer) return;
        const std::int64_t position = config.stitch.horizontal ? step->viewport.x : step->viewport.y;
        const auto decision = observe_auto_scroll_frame(*pacer, 1, queued.sequence, step->outcome, step->displacement,
                                                        position, step->quality, PacerClock::now());
        act_on(decision);
    }

    void act_on(const AutoScrollDecision& decision) {
        if (decision.kind == AutoScrollDecision::Kind::Stop) return end_auto_scroll(decision.stop);
        if (decision.kind == AutoScrollDecision::Kind::SendStep) {
            const bool reverse = pacer->reverse;
            const bool horizontal = config.stitch.horizontal;
            auto fence = producer.post_fenced_scroll_step(epoch, [&] { return hooks.post_notch(reverse, horizontal); });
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

    void fail(core::BilingualText message) {
        producer.set_mode(epoch, config.stitch.horizontal, ProducerMode::pause);
        paused = true;
        publish([&](LongSnapshot& s) {
            s.phase = LongPhase::Failed;
            s.status = std::move(message);
        });
    }

    void run() {
        while (!shared->stop_requested) {
            std::optional<LongRequest> request;
            {
                std::lock_guard guard(shared->lock);
                if (!shared->requests.empty()) {
                    request = shared->requests.front();
                    shared->requests.pop_front();
                }
            }
            if (request) {
                handle(*request);
                continue;
            }
            if (auto error = producer.take_error(epoch)) fail(*error);
            if (auto queued = producer.pop_queued_frame(epoch)) {
                producer.note_processed_sequence(queued->sequence);
                take_frame(*queued);
                continue;
            }
            if (pacer) {
                const auto decision = check_auto_scroll_config(*pacer, 1, PacerClock::now());
                if (decision.kind == AutoScrollDecision::Kind::Stop) end_auto_scroll(decision.stop);
            }
            producer.wait_for_change(std::chrono::milliseconds(50));
        }
        if (pacer) end_auto_scroll(std::nullopt);
        producer.stop();
    }

    std::uint64_t frames = 0;
};

}  // namespace

core::Result<void> validate_long_capture_area(const LongCaptureConfig& config, const core::DesktopRect& area) {
    const bool horizontal = config.stitch.horizontal;
    const std::uint64_t content = horizontal ? area.width : area.height;
    const std::uint64_t cross = horizontal ? area.height : area.width;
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
    if (content < 64ull + config.stitch.leading_band.value_or(0) + config.stitch.trailing_band.value_or(0))
        return core::Error::bad_input({"固定边带之后至少要保留 64 像素可滚动内容",
                                       "At least 64 pixels of scrollable content must remain after the fixed bands"});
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
    if (!shared_) return;
    request_stop();
    std::lock_guard guard(shared_->lock);
    hand_thread_to_cleanup(std::move(shared_->consumer));
}

core::Result<LongCaptureSession> LongCaptureSession::start(const core::DesktopRect& area, const LongCaptureConfig& config,
                                                           LongScrollHooks hooks, std::unique_ptr<LongCapturer> capturer) {
    BRIVANTA_TRY_VOID(validate_long_capture_area(config, area));
    BRIVANTA_TRY(LongProducer producer, LongProducer::start(area, config.capture_interval, nullptr, std::move(capturer)));
    producer.set_mode(0, config.stitch.horizontal, ProducerMode::run);
    auto shared = std::make_shared<LongSessionShared>();
    shared->snapshot.status = {"正在准备采集…", "Preparing to capture…"};
    shared->producer = producer;
    auto consumer = std::make_shared<Consumer>(shared, producer, config, area, std::move(hooks));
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
    if (shared_->stop_requested.exchange(true)) return;
    std::lock_guard guard(shared_->lock);
    if (shared_->producer) shared_->producer->stop();
    if (!shared_->consumer_exited) {
        shared_->snapshot.phase = LongPhase::Stopping;
        shared_->snapshot.status = {"正在停止采集并释放资源…", "Stopping capture and releasing resources…"};
        ++shared_->snapshot.revision;
    }
    shared_->changed.notify_all();
}

LongSnapshot LongCaptureSession::snapshot() const {
    std::lock_guard guard(shared_->lock);
    return shared_->snapshot;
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
    const std::uint64_t revision = shared_->snapshot.revision;
    shared_->changed.wait_for(guard, limit,
                              [&] { return shared_->snapshot.revision != revision || shared_->consumer_exited; });
}

}  // namespace brivanta::long_clip
