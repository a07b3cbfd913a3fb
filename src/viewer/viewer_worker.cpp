#include "viewer/viewer_worker.hpp"

#include <algorithm>
#include <chrono>

#include "viewer/frame_timing.hpp"
#include "viewer/image_rotation.hpp"
#include "viewer/neighbour_prefetch.hpp"
#include "viewer/oriented_preview.hpp"
#include "viewer/thumbnail.hpp"
#include "viewer/thumbnail_cache.hpp"

namespace brivanta::viewer {

using Clock = std::chrono::steady_clock;

// Past this the viewer holds nearly all it may: the strip then shows no thumbnails.
constexpr std::uint64_t kThumbnailResidentLimit = 266'338'304;

struct ViewerWorker::Mailbox {
    std::mutex lock;
    std::condition_variable wake;      // the worker waits here for requests
    std::condition_variable delivered; // waiters for deliveries
    std::deque<ViewerRequest> requests;
    std::vector<ViewerDelivery> deliveries;
    core::CancelSource current;        // the running load's flag, replaced by every new load
    core::CancelSource region;         // the running region read's flag, replaced by every new one
    core::CancelSource thumbnails;     // the running thumbnail batch's flag, likewise
    std::uint64_t generation = 0;      // of the newest load
    std::uint64_t strip_revision = 0;  // of the newest thumbnail batch
    bool stopping = false;
    std::function<void()> notice;

    void deliver(ViewerDelivery delivery) {
        std::function<void()> tell;
        {
            std::lock_guard held(lock);
            deliveries.push_back(std::move(delivery));
            tell = notice;
        }
        announce(tell);
    }

    // A thumbnail is kept only for the newest load and batch, and only while fewer than the
    // batch limit wait: the window takes them every frame, so more would only pile up.
    void deliver_thumbnail(ThumbnailDelivery delivery, const core::CancelToken& batch) {
        std::function<void()> tell;
        {
            std::lock_guard held(lock);
            if (!batch_is_current(delivery.generation, delivery.revision, batch)) return;
            const auto waiting = std::ranges::count_if(
                deliveries, [](const ViewerDelivery& d) { return std::holds_alternative<ThumbnailDelivery>(d); });
            if (static_cast<std::size_t>(waiting) >= kThumbnailBatchLimit) return;
            deliveries.push_back(std::move(delivery));
            tell = notice;
        }
        announce(tell);
    }

    // Held under the lock.
    bool batch_is_current(std::uint64_t batch_generation, std::uint64_t revision, const core::CancelToken& batch) const {
        return !stopping && batch_generation == generation && revision == strip_revision && !batch.is_cancelled();
    }
    bool batch_is_current_now(std::uint64_t batch_generation, std::uint64_t revision, const core::CancelToken& batch) {
        std::lock_guard held(lock);
        return batch_is_current(batch_generation, revision, batch);
    }

    // Held under the lock: the running batch stops, queued ones and their results go.
    void drop_thumbnails() {
        thumbnails.cancel_and_drop();
        std::erase_if(requests, [](const ViewerRequest& r) { return std::holds_alternative<ThumbnailRequest>(r); });
        std::erase_if(deliveries, [](const ViewerDelivery& d) { return std::holds_alternative<ThumbnailDelivery>(d); });
    }

private:
    void announce(const std::function<void()>& tell) {
        delivered.notify_all();
        if (tell) tell();
    }
};

namespace {

// What the worker holds for the shown file between requests.
struct Shown {
    std::uint64_t generation = 0;
    std::shared_ptr<const LoadedImage> image;
    std::uint8_t turns = 0;
    std::optional<image::GifAnimationSource> animation;
    AnimationState state = AnimationState::Loading;
    // The frame on screen: its timing, when it began and whether the user told it to go on. A
    // fresh load or restart holds the default timing, which is due at once.
    FrameTiming timing{};
    Clock::time_point shown_at{};
    bool acknowledged = false;
    Clock::time_point next_frame{};
};

Clock::duration as_clock(FrameDuration d) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(d.seconds) + std::chrono::nanoseconds(d.nanoseconds));
}

FrameDuration as_frame_duration(Clock::duration d) {
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(d, Clock::duration::zero())).count();
    return {static_cast<std::uint64_t>(nanos / 1'000'000'000), static_cast<std::uint32_t>(nanos % 1'000'000'000)};
}

// A frame without a delay of its own waits for the user alone.
bool waits_without_deadline(const FrameTiming& timing) { return !frame_timing_delay(timing); }

core::Result<image::BgraImage> turned(const image::BgraImage& pixels, std::uint8_t turns, const core::CancelToken& cancel) {
    BRIVANTA_TRY(const RotationPlan plan, check_rotation_size(pixels.width, pixels.height, turns));
    BRIVANTA_TRY(RotatedTile tile, rotate_tile(plan, {0, 0, pixels.width, pixels.height}, pixels, kRotationBufferBudget, cancel));
    return std::move(tile.pixels);
}

class WorkerLoop {
public:
    explicit WorkerLoop(std::shared_ptr<ViewerWorker::Mailbox> mailbox) : box_(std::move(mailbox)) {}

    void run() {
        for (;;) {
            std::optional<ViewerRequest> request;
            {
                std::unique_lock held(box_->lock);
                const auto ready = [this] { return box_->stopping || !box_->requests.empty(); };
                if (shown_.animation && shown_.state == AnimationState::Playing) box_->wake.wait_until(held, shown_.next_frame, ready);
                else box_->wake.wait(held, ready);
                if (box_->stopping) return;
                if (!box_->requests.empty()) {
                    request = std::move(box_->requests.front());
                    box_->requests.pop_front();
                }
            }
            if (request) std::visit([this](auto& r) { handle(r); }, *request);
            else if (frame_timing_is_due(shown_.timing, as_frame_duration(Clock::now() - shown_.shown_at), shown_.acknowledged))
                next_frame();
        }
    }

private:
    void handle(LoadRequest& request) {
        shown_ = {};
        shown_.generation = request.generation;
        std::optional<PrefetchedEntry> prefetched = std::move(prefetched_);
        prefetched_.reset();
        auto loaded = load_viewer_file(request.job, std::move(prefetched));
        if (!loaded) {
            if (loaded.error().kind() != core::ErrorKind::cancelled)
                box_->deliver(FailureDelivery{request.generation, loaded.error().message()});
            return;
        }
        shown_.animation = std::move(loaded->animation);
        loaded->animation.reset();
        shown_.image = std::make_shared<const LoadedImage>(std::move(*loaded));
        const bool animated = shown_.animation.has_value();
        auto thumbnail = build_thumbnail(shown_.image->decoded.pixels);
        box_->deliver(LoadDelivery{request.generation, shown_.image, animated, thumbnail ? *thumbnail : nullptr});
        if (animated) {
            shown_.state = AnimationState::Playing;
            shown_.next_frame = Clock::now();
        }
    }

    void handle(RotateRequest& request) {
        if (request.generation != shown_.generation || !shown_.image) return;
        shown_.turns = static_cast<std::uint8_t>(request.turns % 4);
        if (shown_.animation) return; // the next frame is turned as it is made
        auto pixels = turned(shown_.image->decoded.pixels, shown_.turns, {});
        if (!pixels) {
            box_->deliver(FailureDelivery{request.generation, pixels.error().message()});
            return;
        }
        box_->deliver(PixelsDelivery{request.generation, shown_.turns,
                                     std::make_shared<const image::BgraImage>(std::move(*pixels))});
    }

    void handle(PrefetchRequest& request) {
        if (prefetched_ && prefetched_->path == request.path) return;
        auto entry = decode_neighbor_prefetch({request.path, {}, request.resident_bytes});
        // A failed prefetch is dropped: the load reads the file itself.
        if (entry) prefetched_ = std::move(*entry);
        else prefetched_.reset();
    }

    void handle(ThumbnailRequest& request) {
        const std::size_t count = std::min(request.entries.size(), kThumbnailBatchLimit);
        for (std::size_t i = 0; i < count; ++i) {
            if (!box_->batch_is_current_now(request.generation, request.revision, request.cancel)) return;
            const auto& [index, path] = request.entries[i];
            box_->deliver_thumbnail(ThumbnailDelivery{request.generation, request.revision, index, strip_thumbnail(request, path)},
                                    request.cancel);
        }
    }

    // The cached thumbnail of the file, else a new one when the file stayed the same while it
    // was read; none when the viewer's memory is nearly spent or the file cannot be read.
    std::shared_ptr<const image::BgraImage> strip_thumbnail(const ThumbnailRequest& request, const std::filesystem::path& path) {
        if (request.resident_bytes > kThumbnailResidentLimit) return nullptr;
        const auto key = read_thumbnail_key(path);
        if (auto cached = cache_.take(key)) return cached->thumbnail;
        // Within the prefetch budgets: a strip entry may be as large as any image of the folder.
        auto entry = decode_neighbor_prefetch({path, request.cancel, request.resident_bytes, image::kWorkingCeiling});
        if (!entry) return nullptr;
        auto thumbnail = build_thumbnail(entry->image.pixels);
        if (!thumbnail) return nullptr;
        // A file replaced while it was read gives no thumbnail of either version.
        if (read_thumbnail_key(path) != key || read_thumbnail_key(path) != key) return nullptr;
        if (!box_->batch_is_current_now(request.generation, request.revision, request.cancel)) return nullptr;
        cache_.insert(key, *thumbnail);
        return *thumbnail;
    }

    // The identity is unknown for a path that cannot be read as a regular file.
    static ThumbnailKey read_thumbnail_key(const std::filesystem::path& path) {
        auto identity = core::read_path_identity(path);
        return ThumbnailKey{path, identity ? *identity : std::nullopt};
    }

    void handle(PlayRequest& request) {
        if (request.generation != shown_.generation || !shown_.animation) return;
        switch (request.control) {
        case PlayControl::Play:
            if (animation_stopped(shown_.state) || shown_.state == AnimationState::Ended) return;
            // Back on a frame that waits for the user with no delay: it waits again.
            shown_.state = waits_without_deadline(shown_.timing) ? AnimationState::WaitingForInput : AnimationState::Playing;
            tell_state();
            if (shown_.state == AnimationState::Playing) shown_.next_frame = std::max(shown_.next_frame, Clock::now());
            return;
        case PlayControl::Pause:
            if (!animation_running(shown_.state)) return;
            shown_.state = AnimationState::Paused;
            return tell_state();
        case PlayControl::Step:
            if (animation_stopped(shown_.state)) return;
            shown_.state = AnimationState::Paused;
            tell_state();
            next_frame();
            return;
        case PlayControl::Restart:
            if (auto restarted = image::restart_gif_source(*shown_.animation, {}); !restarted) {
                fail(image::animation_error_text(restarted.error()));
                return;
            }
            shown_.state = AnimationState::Playing;
            shown_.timing = {};
            tell_state();
            break;
        case PlayControl::Continue:
            // Only a running playback on a frame that waits for the user goes on, at once.
            if (!animation_running(shown_.state) || !frame_timing_is_untimed(shown_.timing)) return;
            shown_.acknowledged = true;
            shown_.state = AnimationState::Playing;
            break;
        }
        shown_.next_frame = Clock::now();
    }

    void tell_state() { box_->deliver(AnimationStateDelivery{shown_.generation, shown_.state}); }

    void fail(core::BilingualText why) {
        shown_.state = AnimationState::Failed;
        tell_state();
        box_->deliver(FailureDelivery{shown_.generation, std::move(why)});
        shown_.animation.reset();
    }

    void handle(RegionRequest& request) {
        const auto nothing = [&](std::optional<core::BilingualText> why = {}) {
            if (!request.cancel.is_cancelled())
                box_->deliver(RegionDelivery{request.generation, request.rect, nullptr, std::move(why)});
        };
        if (request.generation != shown_.generation || !shown_.image || !shown_.image->preview) return nothing();
        const SampledPreview& preview = *shown_.image->preview;
        const auto index = static_cast<std::uint8_t>(preview.source->orientation);
        const bool swaps = exif_orientation_of_index(index) >= 5;
        const image::PixelRect& r = request.rect;
        // The displayed rectangle in the stored pixels it is read from, sampled as many times.
        auto mapped = map_oriented_preview_region(preview.source_width, preview.source_height, r,
                                                  swaps ? request.height : request.width,
                                                  swaps ? request.width : request.height, index);
        if (!mapped) return nothing();
        const PreviewRegion& stored = mapped->stored;
        auto pixels = image::read_png_preview_region(*preview.source, stored,
                                                     {mapped->plan.preview_width, mapped->plan.preview_height},
                                                     request.resident_bytes, request.cancel);
        // A superseded read ends quietly; a refused one leaves the preview as it is.
        if (!pixels) {
            if (pixels.error().kind() == core::ErrorKind::cancelled) return nothing();
            return nothing(pixels.error().message());
        }
        box_->deliver(RegionDelivery{request.generation, r, std::make_shared<const image::BgraImage>(std::move(*pixels))});
    }

    void next_frame() {
        auto frame = image::next_gif_frame(*shown_.animation);
        if (!frame) return fail(image::animation_error_text(frame.error()));
        if (!*frame) { // the animation ended
            shown_.state = AnimationState::Ended;
            return tell_state();
        }
        const image::GifAnimationFrame& f = **frame;
        auto pixels = shown_.turns ? turned(f.image, shown_.turns, {}) : core::Result<image::BgraImage>(f.image);
        shown_.timing = gif_frame_timing(f);
        shown_.acknowledged = false;
        // The frame's time counts from when it was due, so that late frames do not drift.
        shown_.shown_at = std::min(shown_.next_frame, Clock::now());
        if (const auto delay = frame_timing_delay(shown_.timing)) shown_.next_frame = shown_.shown_at + as_clock(*delay);
        if (shown_.next_frame < Clock::now()) shown_.next_frame = Clock::now();
        if (waits_without_deadline(shown_.timing) && shown_.state == AnimationState::Playing) shown_.state = AnimationState::WaitingForInput;
        if (!pixels) return;
        box_->deliver(PixelsDelivery{shown_.generation, shown_.turns,
                                     std::make_shared<const image::BgraImage>(std::move(*pixels)),
                                     ShownAnimation{f.frame_index, f.loop_count, f.delay, shown_.state, f.user_input}});
    }

    std::shared_ptr<ViewerWorker::Mailbox> box_;
    Shown shown_;
    std::optional<PrefetchedEntry> prefetched_;
    ThumbnailCache cache_;
};

}  // namespace

ViewerWorker::ViewerWorker() : mailbox_(std::make_shared<Mailbox>()) {
    thread_ = core::NamedThread("brivanta-image-viewer", [box = mailbox_](core::CancelToken) -> core::Result<void> {
        WorkerLoop(box).run();
        return {};
    });
}

ViewerWorker::~ViewerWorker() {
    {
        std::lock_guard held(mailbox_->lock);
        mailbox_->stopping = true;
        mailbox_->current.cancel_and_drop();
        mailbox_->region.cancel_and_drop();
        mailbox_->thumbnails.cancel_and_drop();
    }
    mailbox_->wake.notify_all();
    // Joined here, before the window and the mailbox go, so no job outlives the viewer.
    thread_.join();
}

void ViewerWorker::submit(ViewerRequest request) {
    {
        std::lock_guard held(mailbox_->lock);
        if (auto* load = std::get_if<LoadRequest>(&request)) {
            mailbox_->current.cancel_and_drop();
            mailbox_->current = core::CancelSource();
            load->job.cancel = mailbox_->current.token();
            mailbox_->region.cancel_and_drop();
            mailbox_->generation = load->generation;
            // The next image never waits behind the strip's thumbnails.
            mailbox_->drop_thumbnails();
            // Requests of the superseded load are of no use any more.
            std::erase_if(mailbox_->requests, [](const ViewerRequest& r) { return !std::holds_alternative<PrefetchRequest>(r); });
        }
        if (auto* batch = std::get_if<ThumbnailRequest>(&request)) {
            if (batch->generation != mailbox_->generation) return;
            mailbox_->drop_thumbnails();
            mailbox_->thumbnails = core::CancelSource();
            mailbox_->strip_revision = batch->revision;
            batch->cancel = mailbox_->thumbnails.token();
            if (batch->entries.size() > kThumbnailBatchLimit) batch->entries.resize(kThumbnailBatchLimit);
        }
        if (auto* region = std::get_if<RegionRequest>(&request)) {
            // Zoomed detail never waits behind thumbnail decodes.
            mailbox_->drop_thumbnails();
            mailbox_->region.cancel_and_drop();
            mailbox_->region = core::CancelSource();
            region->cancel = mailbox_->region.token();
        }
        mailbox_->requests.push_back(std::move(request));
    }
    mailbox_->wake.notify_all();
}

void ViewerWorker::clear_thumbnails() {
    {
        std::lock_guard held(mailbox_->lock);
        mailbox_->drop_thumbnails();
    }
    mailbox_->wake.notify_all();
}

void ViewerWorker::cancel_load() {
    std::lock_guard held(mailbox_->lock);
    mailbox_->current.cancel_and_drop();
}

void ViewerWorker::set_delivery_notice(std::function<void()> notice) {
    std::lock_guard held(mailbox_->lock);
    mailbox_->notice = std::move(notice);
}

std::vector<ViewerDelivery> ViewerWorker::take_deliveries() {
    std::lock_guard held(mailbox_->lock);
    return std::exchange(mailbox_->deliveries, {});
}

bool ViewerWorker::wait_for_delivery(std::chrono::milliseconds timeout) {
    std::unique_lock held(mailbox_->lock);
    return mailbox_->delivered.wait_for(held, timeout, [this] { return !mailbox_->deliveries.empty(); });
}

}  // namespace brivanta::viewer
