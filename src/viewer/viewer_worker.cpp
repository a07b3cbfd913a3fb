#include "viewer/viewer_worker.hpp"

#include <chrono>

#include "image/resize.hpp"
#include "viewer/image_rotation.hpp"
#include "viewer/neighbour_prefetch.hpp"
#include "viewer/oriented_preview.hpp"

namespace brivanta::viewer {

using Clock = std::chrono::steady_clock;

struct ViewerWorker::Mailbox {
    std::mutex lock;
    std::condition_variable wake;      // the worker waits here for requests
    std::condition_variable delivered; // waiters for deliveries
    std::deque<ViewerRequest> requests;
    std::vector<ViewerDelivery> deliveries;
    core::CancelSource current;        // the running load's flag, replaced by every new load
    core::CancelSource region;         // the running region read's flag, replaced by every new one
    core::CancelSource thumbnails;     // the running thumbnail batch's flag, likewise
    bool stopping = false;
    std::function<void()> notice;

    void deliver(ViewerDelivery delivery) {
        std::function<void()> tell;
        {
            std::lock_guard held(lock);
            deliveries.push_back(std::move(delivery));
            tell = notice;
        }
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
    bool playing = false;
    Clock::time_point next_frame{};
};

core::Result<image::BgraImage> turned(const image::BgraImage& pixels, std::uint8_t turns, const core::CancelToken& cancel) {
    BRIVANTA_TRY(const RotationPlan plan, check_rotation_size(pixels.width, pixels.height, turns));
    BRIVANTA_TRY(RotatedTile tile, rotate_tile(plan, {0, 0, pixels.width, pixels.height}, pixels, kRotationBufferBudget, cancel));
    return std::move(tile.pixels);
}

Clock::duration frame_delay(const image::GifAnimationFrame& frame) {
    if (frame.delay == 0)
        return std::chrono::seconds(frame.zero_delay.seconds) + std::chrono::nanoseconds(frame.zero_delay.nanoseconds);
    return std::chrono::milliseconds(frame.delay * 10);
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
                if (shown_.animation && shown_.playing) box_->wake.wait_until(held, shown_.next_frame, ready);
                else box_->wake.wait(held, ready);
                if (box_->stopping) return;
                if (!box_->requests.empty()) {
                    request = std::move(box_->requests.front());
                    box_->requests.pop_front();
                }
            }
            if (request) std::visit([this](auto& r) { handle(r); }, *request);
            else next_frame();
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
        box_->deliver(LoadDelivery{request.generation, shown_.image, animated});
        if (animated) {
            shown_.playing = true;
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
        for (std::size_t i = 0; i < count && !request.cancel.is_cancelled(); ++i) {
            const auto& [index, path] = request.entries[i];
            std::shared_ptr<const image::BgraImage> thumbnail;
            // Within the prefetch budgets: a strip entry may be as large as any image of the folder.
            if (auto entry = decode_neighbor_prefetch({path, request.cancel, request.resident_bytes, image::kWorkingCeiling})) {
                const auto& decoded = entry->image.pixels;
                auto scaled = image::downscale_to_fit_box(decoded.width, decoded.height, decoded.pixels,
                                                          kStripThumbnailSide, kStripThumbnailSide);
                thumbnail = std::make_shared<const image::BgraImage>(
                    image::BgraImage{std::move(scaled.pixels), 0, scaled.width, scaled.height});
            }
            if (request.cancel.is_cancelled()) return;
            box_->deliver(ThumbnailDelivery{request.generation, request.revision, index, std::move(thumbnail)});
        }
    }

    void handle(PlayRequest& request) {
        if (request.generation != shown_.generation || !shown_.animation) return;
        switch (request.control) {
        case PlayControl::Play: shown_.playing = true; break;
        case PlayControl::Pause: shown_.playing = false; break;
        case PlayControl::Step:
            shown_.playing = false;
            next_frame();
            return;
        case PlayControl::Restart:
            if (auto restarted = image::restart_gif_source(*shown_.animation, {}); !restarted) {
                box_->deliver(FailureDelivery{shown_.generation, image::animation_error_text(restarted.error())});
                shown_.animation.reset();
                return;
            }
            shown_.playing = true;
            break;
        }
        shown_.next_frame = Clock::now();
    }

    void handle(RegionRequest& request) {
        if (request.generation != shown_.generation || !shown_.image || !shown_.image->preview) return;
        const SampledPreview& preview = *shown_.image->preview;
        const auto index = static_cast<std::uint8_t>(preview.source->orientation);
        const bool swaps = exif_orientation_of_index(index) >= 5;
        const image::PixelRect& r = request.rect;
        // The displayed rectangle in the stored pixels it is read from, sampled as many times.
        auto mapped = map_oriented_preview_region(preview.source_width, preview.source_height, r,
                                                  swaps ? request.height : request.width,
                                                  swaps ? request.width : request.height, index);
        if (!mapped) return;
        const PreviewRegion& stored = mapped->stored;
        auto pixels = image::read_png_preview_region(*preview.source, stored,
                                                     {mapped->plan.preview_width, mapped->plan.preview_height},
                                                     request.resident_bytes, request.cancel);
        // A superseded read ends quietly; a refused one leaves the preview as it is.
        if (!pixels) {
            if (pixels.error().kind() != core::ErrorKind::cancelled && !request.cancel.is_cancelled())
                box_->deliver(FailureDelivery{request.generation, pixels.error().message()});
            return;
        }
        box_->deliver(RegionDelivery{request.generation, r, std::make_shared<const image::BgraImage>(std::move(*pixels))});
    }

    void next_frame() {
        auto frame = image::next_gif_frame(*shown_.animation);
        if (!frame) {
            box_->deliver(FailureDelivery{shown_.generation, image::animation_error_text(frame.error())});
            shown_.animation.reset();
            return;
        }
        if (!*frame) { // the animation ended
            shown_.playing = false;
            return;
        }
        const image::GifAnimationFrame& f = **frame;
        auto pixels = shown_.turns ? turned(f.image, shown_.turns, {}) : core::Result<image::BgraImage>(f.image);
        shown_.next_frame += frame_delay(f);
        if (shown_.next_frame < Clock::now()) shown_.next_frame = Clock::now();
        if (!pixels) return;
        box_->deliver(PixelsDelivery{shown_.generation, shown_.turns,
                                     std::make_shared<const image::BgraImage>(std::move(*pixels)),
                                     ShownAnimation{f.frame_index, f.loop_count, f.delay, true}});
    }

    std::shared_ptr<ViewerWorker::Mailbox> box_;
    Shown shown_;
    std::optional<PrefetchedEntry> prefetched_;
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
            // The next image never waits behind the strip's thumbnails.
            mailbox_->thumbnails.cancel_and_drop();
            // Requests of the superseded load are of no use any more.
            std::erase_if(mailbox_->requests, [](const ViewerRequest& r) { return !std::holds_alternative<PrefetchRequest>(r); });
        }
        if (auto* batch = std::get_if<ThumbnailRequest>(&request)) {
            mailbox_->thumbnails.cancel_and_drop();
            mailbox_->thumbnails = core::CancelSource();
            batch->cancel = mailbox_->thumbnails.token();
            std::erase_if(mailbox_->requests, [](const ViewerRequest& r) { return std::holds_alternative<ThumbnailRequest>(r); });
        }
        if (auto* region = std::get_if<RegionRequest>(&request)) {
            mailbox_->region.cancel_and_drop();
            mailbox_->region = core::CancelSource();
            region->cancel = mailbox_->region.token();
        }
        mailbox_->requests.push_back(std::move(request));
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
