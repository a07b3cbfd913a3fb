/*
 * Drives the queue of changes to the recent video list against a real file in a temporary
 * directory. An update only queues a request; a worker applies it to the file, and polling carries
 * the outcome into the view. Two tests hold the file's lock themselves, so that the first request
 * stays unfinished while more are queued behind it. They have to let the lock go before they
 * settle the view.
 */
#include "video/video_view_recent.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "core/store/json_file_store.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::video {
namespace {

// Polls as the window does until the worker is done, for at most five seconds.
void settle(RecentVideoUpdates& updates, RecentVideoView& view) {
    for (int i = 0; i < 500; ++i) {
        (void)updates.poll(view);
        // Looked at after the poll, because a view not polled yet can say it is idle while
        // requests wait, as the one in the damaged file test does.
        if (!view.busy) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(RecentVideoUpdates, RunsRequestsInOrderAndShowsTheNewestList) {
    testing::TempDataDir dir;
    RecentVideoUpdates updates(dir.path() / "video-recent.json");
    RecentVideoView view;
    // The newest entry goes in front: a, then b a, then b once a is removed, then c b.
    ASSERT_TRUE(updates.update(RecentVideoRecord{"/v/a.mp4"}));
    ASSERT_TRUE(updates.update(RecentVideoRecord{"/v/b.mp4"}));
    ASSERT_TRUE(updates.update(RecentVideoRemove{"/v/a.mp4"}));
    ASSERT_TRUE(updates.update(RecentVideoRecord{"/v/c.mp4"}));
    EXPECT_TRUE(recent_video_worker_running());
    settle(updates, view);
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(view.list, (RecentVideos{"/v/c.mp4", "/v/b.mp4"}));
    // The sequence counts finished requests, here three records and one removal.
    EXPECT_EQ(view.sequence, 4u);
    EXPECT_FALSE(view.error.has_value());
    EXPECT_FALSE(recent_video_worker_running());
}

TEST(RecentVideoUpdates, ADamagedFileIsReportedAndKept) {
    testing::TempDataDir dir;
    const auto file = dir.path() / "video-recent.json";
    std::ofstream(file) << "{\"schema_version\":2,\"paths\":[]}";
    RecentVideoUpdates updates(file);
    // Starts with a list on show, so that it can be seen whether a failure wipes it.
    RecentVideoView view{.list = {"/shown.mp4"}, .sequence = 0, .busy = false, .error = {}};
    // A clear has no need of the old contents, yet it too is refused when the file's version is
    // unknown.
    ASSERT_TRUE(updates.update(RecentVideoClear{}));
    settle(updates, view);
    ASSERT_TRUE(view.error.has_value());
    EXPECT_EQ(view.error->en,
              "Recent videos could not be updated: The recent video file version is unsupported and was not changed");
    EXPECT_EQ(view.list, (RecentVideos{"/shown.mp4"}));
}

TEST(RecentVideoUpdates, TheQueueHoldsAtMost32Requests) {
    testing::TempDataDir dir;
    const auto file = dir.path() / "video-recent.json";
    // Another process's lock on the file: the first request waits for it (up to 20 tries 15 ms
    // apart) while the others queue up behind it.
    auto held = core::lock_store_file(file);
    ASSERT_TRUE(held.has_value());
    RecentVideoUpdates updates(file);
    std::size_t accepted = 0;
    // The request the worker is waiting on counts towards the limit, so 32 are accepted and 8
    // refused whether or not it has been taken up yet.
    for (int i = 0; i < 40; ++i) {
        auto queued = updates.update(RecentVideoRecord{"/v/" + std::to_string(i) + ".mp4"});
        if (queued) {
            ++accepted;
        } else {
            EXPECT_EQ(queued.error().message().en, "Recent videos are busy; try again shortly");
        }
    }
    EXPECT_EQ(accepted, kRecentVideoRequestLimit);
    // Putting an error in its place destroys the lock held here and so releases it, before the
    // first request runs out of tries.
    held = core::Result<core::StoreLock>(std::unexpected(core::Error::internal("released")));
    RecentVideoView view;
    settle(updates, view);
    // Each accepted request was carried out; none was lost in the full queue.
    EXPECT_EQ(view.sequence, kRecentVideoRequestLimit);
}

TEST(RecentVideoUpdates, ARefreshQueuedBehindAnotherCollapses) {
    testing::TempDataDir dir;
    const auto file = dir.path() / "video-recent.json";
    auto held = core::lock_store_file(file);
    ASSERT_TRUE(held.has_value());
    RecentVideoUpdates updates(file);
    // Keeps the worker occupied, so that the refreshes below have to wait in the queue.
    ASSERT_TRUE(updates.update(RecentVideoRecord{"/v/x.mp4"}));
    ASSERT_TRUE(updates.update(RecentVideoLoad{}));
    ASSERT_TRUE(updates.update(RecentVideoLoad{}));  // dropped: a refresh is queued already
    held = core::Result<core::StoreLock>(std::unexpected(core::Error::internal("released")));
    RecentVideoView view;
    settle(updates, view);
    EXPECT_EQ(view.list, (RecentVideos{"/v/x.mp4"}));
    // One for the record and one for the single refresh that was kept.
    EXPECT_EQ(view.sequence, 2u);
}

}  // namespace
}  // namespace brivanta::video
