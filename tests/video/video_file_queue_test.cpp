/*
 * Checks the list of videos opened together and the background worker that tests their files. The
 * queue is plain data: build_video_queue makes the entries and an optional current index, and the
 * step and status functions change them in place and report what changed. The checker is
 * asynchronous: a submission returns a ticket, and a later poll hands back a result with the same
 * ticket and entry index, so a caller can match it to its request.
 */
#include "video/video_file_queue.hpp"
#include "video/video_open.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::video {
namespace {

// The paths are absolute, so building has nothing to resolve, and the queue tests use them without
// creating any files.
std::vector<std::filesystem::path> numbered(std::size_t count) {
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < count; ++i) paths.emplace_back("/videos/clip" + std::to_string(i) + ".mp4");
    return paths;
}

TEST(VideoFileQueue, BuildsUpTo128EntriesAndResolvesRelativePaths) {
    auto full = build_video_queue(numbered(128));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->entries.size(), 128u);
    EXPECT_EQ(full->current, 0u);
    // 129 is the first count over the limit; the whole list is refused rather than cut to 128.
    auto over = build_video_queue(numbered(129));
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message().en, "Open up to 128 video files at a time");

    // An empty list is a valid queue, and its current index is absent rather than 0.
    auto empty = build_video_queue({});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->entries.empty());
    EXPECT_FALSE(empty->current.has_value());

    // The explicit length of 3 keeps the NUL byte inside the name; without it the string would end
    // after "c". A bad path fails only its own entry, so the queue is still built and its other
    // entries stay usable.
    const std::vector<std::filesystem::path> mixed{"sub/a.mp4", "/abs/b.mp4", std::filesystem::path(std::string("c\0d", 3))};
    auto queue = build_video_queue(mixed);
    ASSERT_TRUE(queue.has_value());
    EXPECT_EQ(queue->entries[0].path, std::filesystem::current_path() / "sub/a.mp4");
    EXPECT_EQ(queue->entries[1].path, "/abs/b.mp4");
    const auto* failed = std::get_if<VideoFailed>(&queue->entries[2].status);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message.en, "The video path is empty or contains invalid characters");
    EXPECT_FALSE(queue_entry_video_path(queue->entries[2]).has_value());
    EXPECT_EQ(queue_entry_video_path(queue->entries[1]), std::filesystem::path("/abs/b.mp4"));
}

TEST(VideoFileQueue, StepsWithoutWrapping) {
    auto queue = *build_video_queue(numbered(3));
    struct Case {
        std::int64_t step;
        std::optional<std::uint64_t> moved;
        std::uint64_t current;
    };
    // The cases share one queue, so each starts where the one before it ended. From 0, a step of
    // -1 cannot move and gives nullopt; 1 leads to 1; 5 stops at the last index, 2; another 1
    // gives nullopt there; -7 stops at 0. The extreme steps must stop at the ends in the same way,
    // and negating the minimum would overflow.
    const Case cases[] = {{-1, {}, 0}, {1, 1, 1}, {5, 2, 2}, {1, {}, 2}, {-7, 0, 0},
                          {std::numeric_limits<std::int64_t>::max(), 2, 2}, {std::numeric_limits<std::int64_t>::min(), 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(step_video_queue(queue, c.step), c.moved) << c.step;
        EXPECT_EQ(queue.current, c.current) << c.step;
    }
}

TEST(VideoFileQueue, EntryStatusReportsOnlyChanges) {
    auto queue = *build_video_queue(numbered(2));
    const core::BilingualText broken{"坏", "broken"};
    // The third argument is the failure text, with nullopt for a usable file. A different text
    // counts as a change even when the entry has already failed.
    EXPECT_TRUE(set_video_entry_status(queue, 0, std::nullopt));   // unchecked → ready
    EXPECT_FALSE(set_video_entry_status(queue, 0, std::nullopt));  // ready → ready
    EXPECT_TRUE(set_video_entry_status(queue, 0, broken));
    EXPECT_FALSE(set_video_entry_status(queue, 0, broken));
    EXPECT_TRUE(set_video_entry_status(queue, 0, core::BilingualText{"另", "other"}));
    EXPECT_FALSE(set_video_entry_status(queue, 2, broken));  // beyond the entries
    EXPECT_TRUE(std::holds_alternative<VideoUnchecked>(queue.entries[1].status));
}

// Polls the checker the way the viewer's tick does, for at most five seconds.
std::optional<VideoCheckResult> wait_for_result(VideoFileChecker& checker) {
    for (int i = 0; i < 500; ++i) {
        if (auto result = take_video_file_check_result(checker)) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Running out of polls gives nullopt, which the callers assert against before they read any
    // field.
    return std::nullopt;
}

TEST(VideoFileChecks, ANewerSubmissionSupersedesTheOlder) {
    testing::TempDataDir dir;
    const auto present = dir.path() / "a.mp4";
    testing::write_file(present, "x");
    auto checker = start_video_file_checks();
    ASSERT_TRUE(checker.has_value());
    // The older request names a missing file and the newer one an existing file, so a failure
    // message in the result would reveal that the wrong request had been answered.
    auto older = submit_video_file_check(**checker, dir.path() / "missing.mp4", 0);
    auto newer = submit_video_file_check(**checker, present, 1);
    ASSERT_TRUE(older && newer);
    const auto result = wait_for_result(**checker);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->ticket, *newer);
    EXPECT_EQ(result->index, 1u);
    EXPECT_FALSE(result->message.has_value());
    // The pause gives a late answer to the older request time to appear; polling at once could
    // miss it and pass by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(take_video_file_check_result(**checker).has_value());  // the older one was dropped

    ASSERT_TRUE(submit_video_file_check(**checker, dir.path() / "missing.mp4", 2));
    const auto missing = wait_for_result(**checker);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->message.has_value());

    // A relative path is refused at submission, so there is no ticket and no result to wait for.
    const auto relative = submit_video_file_check(**checker, "a.mp4", 3);
    ASSERT_FALSE(relative.has_value());
    EXPECT_EQ(relative.error().message().en, "A video open request needs a valid absolute path");
}

TEST(VideoFileChecks, AnEndedWorkerReportsTheCurrentRequestAsStopped) {
    auto checker = std::move(start_video_file_checks()).value();
    // With the worker already ended, the first submission still returns a ticket, and the stop is
    // delivered as the result of that request, with its own index and path. Once that result has
    // been taken, a further submission fails immediately with the same message.
    end_video_file_check_worker_for_test(*checker);
    auto ticket = submit_video_file_check(*checker, "/nowhere/at/all.mp4", 4);
    ASSERT_TRUE(ticket.has_value());
    const auto stopped = wait_for_result(*checker);
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->ticket, *ticket);
    EXPECT_EQ(stopped->index, 4u);
    EXPECT_EQ(stopped->path, "/nowhere/at/all.mp4");
    ASSERT_TRUE(stopped->message.has_value());
    EXPECT_EQ(stopped->message->en, "Video file checks stopped; reopen the viewer");
    EXPECT_FALSE(take_video_file_check_result(*checker).has_value());  // reported once
    const auto resubmitted = submit_video_file_check(*checker, "/nowhere/third.mp4", 6);
    ASSERT_FALSE(resubmitted.has_value());
    EXPECT_EQ(resubmitted.error().message().en, "Video file checks stopped; reopen the viewer");
}

}  // namespace
}  // namespace brivanta::video
