#pragma once
// The check of a queue entry's file before the player opens it, on a worker thread of its own so
// that a slow or unreachable file never holds up the window. A newer submission supersedes an
// older one; results are matched by the identity of their ticket.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::video {

struct VideoCheckToken {};
using VideoCheckTicket = std::shared_ptr<const VideoCheckToken>;

struct VideoCheckResult {
    std::filesystem::path path;
    std::optional<core::BilingualText> message;  // none: the file may be opened
    VideoCheckTicket ticket;
    std::uint64_t index = 0;
};

class VideoFileChecker {
public:
    ~VideoFileChecker();  // stops the checks without waiting for the thread
    VideoFileChecker(const VideoFileChecker&) = delete;
    VideoFileChecker& operator=(const VideoFileChecker&) = delete;

    struct Shared;

private:
    friend core::Result<std::unique_ptr<VideoFileChecker>> start_video_file_checks();
    friend core::Result<VideoCheckTicket> submit_video_file_check(VideoFileChecker&, const std::filesystem::path&,
                                                                  std::uint64_t);
    friend std::optional<VideoCheckResult> take_video_file_check_result(VideoFileChecker&);
    friend void clear_video_file_checks(VideoFileChecker&);
    friend void stop_video_file_checks(VideoFileChecker&);
    friend void end_video_file_check_worker_for_test(VideoFileChecker&);
    explicit VideoFileChecker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

core::Result<std::unique_ptr<VideoFileChecker>> start_video_file_checks();
core::Result<VideoCheckTicket> submit_video_file_check(VideoFileChecker& checker, const std::filesystem::path& path,
                                                       std::uint64_t index);
// Never waits longer than the state's lock; reports the current request as stopped when the
// worker has ended.
std::optional<VideoCheckResult> take_video_file_check_result(VideoFileChecker& checker);
void clear_video_file_checks(VideoFileChecker& checker);
void stop_video_file_checks(VideoFileChecker& checker);

// Makes the worker end when it takes its next request, as if its thread died in the check: for
// the tests of the stopped-worker report.
void end_video_file_check_worker_for_test(VideoFileChecker& checker);

}  // namespace brivanta::video
