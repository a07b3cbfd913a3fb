#pragma once
// The viewer's changes of the recent-videos file, run on a worker thread of their own in the
// order asked, with the newest list brought back to the window by its poll. A refresh asked while
// another is still queued collapses into it.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "video/video_open_recent.hpp"

namespace brivanta::video {

inline constexpr std::size_t kRecentVideoRequestLimit = 32;

// What the window shows of the recent list.
struct RecentVideoView {
    RecentVideos list;
    std::uint64_t sequence = 0;  // of the request that produced `list`
    bool busy = false;           // "Updating recent videos…"
    std::optional<core::BilingualText> error;
};

class RecentVideoUpdates {
public:
    explicit RecentVideoUpdates(std::filesystem::path file) : shared_(std::make_shared<Shared>(std::move(file))) {}

    // On the UI thread: queues the request and starts a worker when none runs.
    core::Result<void> update(RecentVideoRequest request);
    // On the UI thread (every 40 ms while busy): applies what the worker finished; true when the
    // view changed. Keep polling while `view.busy`.
    bool poll(RecentVideoView& view);

    struct Shared {
        explicit Shared(std::filesystem::path path) : file(std::move(path)) {}
        std::mutex mutex;
        const std::filesystem::path file;
        std::deque<std::pair<RecentVideoRequest, std::uint64_t>> queue;
        std::uint64_t next_sequence = 0;
        bool in_flight = false;
        bool worker_active = false;
        std::optional<std::pair<RecentVideos, std::uint64_t>> latest;
        std::optional<core::BilingualText> latest_error;
    };

private:
    std::shared_ptr<Shared> shared_;
};

// True while a worker of any viewer still changes the file: the process waits for it.
bool recent_video_worker_running();
// Before the process ends: waits at most two seconds for such a change to finish.
void await_recent_video_changes();

}  // namespace brivanta::video
