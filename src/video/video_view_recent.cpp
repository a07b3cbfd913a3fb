/*
 * Applies queued changes to a file on a detached worker thread and hands the resulting list back
 * through polling. A request starts a worker if none is active, and the worker leaves once the
 * queue is empty. Each request gets a rising sequence number, which decides whether a finished
 * list is recent enough to show.
 */
#include "video/video_view_recent.hpp"

#include <atomic>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include "core/named_thread.hpp"

namespace brivanta::video {

namespace {

// Counts workers of all instances. It is raised before the thread starts, so a request just
// accepted is already visible to a wait at process end.
std::atomic<std::uint64_t> live_workers{0};

void run_recent_video_worker(const std::shared_ptr<RecentVideoUpdates::Shared>& shared) {
    for (;;) {
        std::unique_lock lock(shared->mutex);
        if (shared->queue.empty()) {
            // Checked under the lock that new requests set `worker_active` under, so no request is
            // left without a worker.
            shared->worker_active = false;
            lock.unlock();
            live_workers.fetch_sub(1);
            return;
        }
        auto [request, sequence] = std::move(shared->queue.front());
        shared->queue.pop_front();
        shared->in_flight = true;
        // The file work runs unlocked so that queuing and polling do not wait for it; `in_flight`
        // keeps the request counted against the limit meanwhile.
        lock.unlock();
        auto list = run_recent_video_request(shared->file, request);
        lock.lock();
        shared->in_flight = false;
        if (list) {
            shared->latest = std::make_pair(std::move(*list), sequence);
        } else {
            shared->latest_error = list.error().message();
        }
    }
}

}  // namespace

core::Result<void> RecentVideoUpdates::update(RecentVideoRequest request) {
    std::lock_guard lock(shared_->mutex);
    // Only the last entry matters: a load queued before some other change would not show that
    // change, so a new load is then added behind it.
    if (std::holds_alternative<RecentVideoLoad>(request) && !shared_->queue.empty() &&
        std::holds_alternative<RecentVideoLoad>(shared_->queue.back().first))
        return core::ok();
    if (shared_->queue.size() + (shared_->in_flight ? 1 : 0) >= kRecentVideoRequestLimit)
        return core::Error::busy({"最近视频更新繁忙，请稍后重试", "Recent videos are busy; try again shortly"});
    if (shared_->next_sequence == std::numeric_limits<std::uint64_t>::max())
        return core::Error::budget({"最近视频请求过多，请重新打开窗口", "Too many recent video requests; reopen the viewer"});
    shared_->queue.emplace_back(std::move(request), ++shared_->next_sequence);
    if (shared_->worker_active) return core::ok();
    shared_->worker_active = true;
    live_workers.fetch_add(1);
    try {
        core::NamedThread("brivanta-video-recent", [shared = shared_](core::CancelToken) -> core::Result<void> {
            run_recent_video_worker(shared);
            return {};
        }).detach();
    } catch (const std::system_error& failed) {
        live_workers.fetch_sub(1);
        // No worker was active, so the queue held just this request. Its number is given back as
        // well.
        shared_->queue.clear();
        shared_->worker_active = false;
        --shared_->next_sequence;
        return core::Error::untranslated(core::ErrorKind::unavailable, failed.what());
    }
    return core::ok();
}

bool RecentVideoUpdates::poll(RecentVideoView& view) {
    std::optional<std::pair<RecentVideos, std::uint64_t>> list;
    std::optional<core::BilingualText> error;
    bool active = false;
    {
        std::lock_guard lock(shared_->mutex);
        active = shared_->worker_active;
        // A list of an older request waits while newer ones are pending.
        if (shared_->latest && (shared_->latest->second == shared_->next_sequence || !active)) {
            list = std::move(shared_->latest);
            shared_->latest.reset();
        }
        error = std::move(shared_->latest_error);
        shared_->latest_error.reset();
    }
    bool changed = view.busy != active;
    view.busy = active;
    if (list && list->second > view.sequence) {
        view.list = std::move(list->first);
        view.sequence = list->second;
        changed = true;
    }
    if (error) {
        view.error = core::BilingualText{"最近视频更新失败：" + error->zh, "Recent videos could not be updated: " + error->en};
        changed = true;
    }
    return changed;
}

bool recent_video_worker_running() { return live_workers.load() != 0; }

void await_recent_video_changes() {
    for (int i = 0; i < 200 && recent_video_worker_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace brivanta::video
