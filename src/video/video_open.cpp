/*
 * A single detached worker checks one file path at a time, while callers submit requests and poll
 * for results through a state block guarded by one mutex. A submission replaces the request before
 * it, and an outcome is stored only if its ticket still belongs to the current request. Stopping
 * is final: it sets a flag the worker sees once it is back at the lock, and nobody joins the
 * thread.
 */
#include "video/video_open.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/named_thread.hpp"
#include "image/decode/image_collection.hpp"

namespace brivanta::video {

namespace {

struct VideoCheckRequest {
    std::filesystem::path path;
    std::uint64_t index = 0;
    VideoCheckTicket ticket;
};

core::BilingualText checks_stopped() {
    return {"视频文件检查已退出，请重新打开查看窗口", "Video file checks stopped; reopen the viewer"};
}

}  // namespace

struct VideoFileChecker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    // The latest submission. It stays set after the worker takes the request, so that a finished
    // check can be compared with it and a request left by an ended worker can still be reported.
    std::optional<VideoCheckRequest> current;
    // The request the worker has not taken yet; a newer one overwrites it, so no queue builds up
    // behind a slow file.
    std::optional<VideoCheckRequest> pending;
    std::optional<VideoCheckResult> result;
    bool shut_down = false;
    bool die = false;             // the worker ends at its next request, as a dying thread would
    bool worker_finished = false;
    bool worker_started = false;
};

namespace {

void run_video_file_check_worker(const std::shared_ptr<VideoFileChecker::Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return shared->shut_down || shared->pending; });
        // Tested before the pending request is touched, because a shut down may be what woke the
        // worker and pending is then empty.
        if (shared->shut_down) break;
        VideoCheckRequest request = std::move(*shared->pending);
        shared->pending.reset();
        // Leaves current set, which is what lets the next poll report this request as stopped.
        if (shared->die) break;
        // The file check may block for long, so it runs without the lock; submitting, polling,
        // clearing and stopping stay possible meanwhile.
        lock.unlock();
        std::optional<core::BilingualText> message;
        if (auto checked = image::check_local_file_path(request.path); !checked) message = checked.error().message();
        lock.lock();
        // A request superseded or cleared meanwhile is stale: its outcome is dropped.
        if (shared->shut_down || !shared->current || shared->current->ticket != request.ticket) continue;
        shared->result = VideoCheckResult{std::move(request.path), std::move(message), request.ticket, request.index};
        shared->wake.notify_all();
    }
    shared->worker_finished = true;
}

}  // namespace

VideoFileChecker::~VideoFileChecker() { stop_video_file_checks(*this); }

core::Result<std::unique_ptr<VideoFileChecker>> start_video_file_checks() {
    auto shared = std::make_shared<VideoFileChecker::Shared>();
    try {
        // The thread owns a share of the state, so the state outlives the checker if the worker is
        // still inside a file check when the checker is destroyed.
        core::NamedThread thread("brivanta-video-file-check", [shared](core::CancelToken) -> core::Result<void> {
            run_video_file_check_worker(shared);
            return {};
        });
        // The worker ends only after a shut down and is never waited for.
        thread.detach();
    } catch (const std::system_error& failed) {
        return core::Error::unavailable({std::string("无法启动视频文件检查：") + failed.what(),
                                         std::string("Cannot start video file checks: ") + failed.what()});
    }
    // Needs no lock: the worker does not read this field, and no caller has the checker yet.
    shared->worker_started = true;
    return std::unique_ptr<VideoFileChecker>(new VideoFileChecker(std::move(shared)));
}

core::Result<VideoCheckTicket> submit_video_file_check(VideoFileChecker& checker, const std::filesystem::path& path,
                                                       std::uint64_t index) {
    if (!path.is_absolute() || path.native().find('\0') != std::string::npos)
        return core::Error::bad_input({"视频打开请求需要有效的绝对路径", "A video open request needs a valid absolute path"});
    // A fresh token per submission tells apart two requests for the same path and index. The
    // worker's copy of the ticket keeps its token alive, so a newer token cannot reuse that
    // address.
    auto ticket = std::make_shared<const VideoCheckToken>();
    VideoFileChecker::Shared& shared = *checker.shared_;
    std::lock_guard lock(shared.mutex);
    if (!shared.worker_started || shared.worker_finished || shared.shut_down) return core::Error::unavailable(checks_stopped());
    shared.current = VideoCheckRequest{path, index, ticket};
    shared.pending = VideoCheckRequest{path, index, ticket};
    // A result that was not collected belongs to the superseded request and must not be handed out
    // for this one.
    shared.result.reset();
    shared.wake.notify_one();
    return VideoCheckTicket(ticket);
}

std::optional<VideoCheckResult> take_video_file_check_result(VideoFileChecker& checker) {
    VideoFileChecker::Shared& shared = *checker.shared_;
    std::lock_guard lock(shared.mutex);
    if (shared.result) {
        std::optional<VideoCheckResult> taken = std::move(shared.result);
        shared.result.reset();
        return taken;
    }
    if (!shared.worker_finished || !shared.current) return std::nullopt;
    // Taking current out makes the stopped report appear once; later polls return nothing.
    VideoCheckRequest current = std::move(*shared.current);
    shared.current.reset();
    shared.pending.reset();
    return VideoCheckResult{std::move(current.path), checks_stopped(), std::move(current.ticket), current.index};
}

void clear_video_file_checks(VideoFileChecker& checker) {
    VideoFileChecker::Shared& shared = *checker.shared_;
    std::lock_guard lock(shared.mutex);
    // A check already running is not interrupted; with current empty, the worker drops its
    // outcome.
    shared.current.reset();
    shared.pending.reset();
    shared.result.reset();
}

void stop_video_file_checks(VideoFileChecker& checker) {
    VideoFileChecker::Shared& shared = *checker.shared_;
    std::lock_guard lock(shared.mutex);
    shared.shut_down = true;
    shared.current.reset();
    shared.pending.reset();
    shared.result.reset();
    shared.wake.notify_all();
}

void end_video_file_check_worker_for_test(VideoFileChecker& checker) {
    std::lock_guard lock(checker.shared_->mutex);
    checker.shared_->die = true;
}

}  // namespace brivanta::video
