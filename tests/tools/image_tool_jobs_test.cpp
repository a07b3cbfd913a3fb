/*
 * Drives the job bookkeeping of an image tool by hand, with no thread or real image work. A
 * preview is requested, started, finished with its own cancel token and, when the answer is
 * Current, installed; only then can a save start. One job runs at a time, and newer requests
 * cancel it and raise the generation.
 */
#include <gtest/gtest.h>

#include "tools/image_tool_jobs.hpp"

namespace brivanta::tools {
namespace {

TEST(ImageToolJobs, RapidChangesRunAtMostTwoJobsAndInstallTheLast) {
    ImageToolJobs jobs;
    const ToolEncoding png;
    EXPECT_EQ(jobs.status_text().en, "Updating preview…");
    // A new object already has a preview queued, so the first start needs no request.
    auto first = jobs.start_preview();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->generation, 1U);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(jobs.request_preview());
        EXPECT_FALSE(jobs.start_preview());  // one job at a time
    }
    EXPECT_TRUE(first->cancel.is_cancelled());
    // Finishing the old job frees the slot. Until then start_preview gives nothing, even with
    // requests waiting.
    EXPECT_EQ(jobs.finish(first->cancel, true), ImageToolAnswer::Stale);
    auto last = jobs.start_preview();
    ASSERT_TRUE(last);
    // The first preview was 1 and ten requests followed, so the only other job to run is number
    // 11.
    EXPECT_EQ(last->generation, 11U);
    EXPECT_FALSE(jobs.start_preview());
    EXPECT_EQ(jobs.finish(first->cancel, false), ImageToolAnswer::Dropped);  // a late answer of the old job
    // The late answer above must not have ended the running job, which is told apart by its token.
    EXPECT_EQ(jobs.finish(last->cancel, false), ImageToolAnswer::Current);
    jobs.install_result(last->generation, png);
    EXPECT_TRUE(jobs.preview_is_current(png));
    EXPECT_EQ(jobs.status_text().en, "Preview ready");
    // Another encoding than the one previewed is not current.
    ToolEncoding jpeg = png;
    jpeg.format = ToolFormat::Jpeg;
    EXPECT_FALSE(jobs.preview_is_current(jpeg));
}

TEST(ImageToolJobs, SaveLocksOptionsAndCloseWaitsForTheJob) {
    ImageToolJobs jobs;
    const ToolEncoding png;
    EXPECT_FALSE(jobs.start_save(png));  // nothing previewed yet
    auto preview = jobs.start_preview();
    ASSERT_EQ(jobs.finish(preview->cancel, false), ImageToolAnswer::Current);
    jobs.install_result(preview->generation, png);
    jobs.set_choosing_location(true);
    // The encoding still matches, but an open location dialog alone makes the preview count as not
    // current.
    EXPECT_FALSE(jobs.preview_is_current(png));
    EXPECT_EQ(jobs.status_text().en, "Choosing a save location…");
    jobs.set_choosing_location(false);
    auto save = jobs.start_save(png);
    ASSERT_TRUE(save);
    EXPECT_EQ(jobs.status_text().en, "Saving…");
    EXPECT_FALSE(jobs.request_preview());
    // Cancel during a save stops the save but keeps the previewed result.
    EXPECT_FALSE(jobs.cancel());
    EXPECT_TRUE(save->cancel.is_cancelled());
    EXPECT_EQ(jobs.finish(save->cancel, true), ImageToolAnswer::Stale);
    EXPECT_TRUE(jobs.has_result());
    // A close during a preview waits for it, then closes.
    ASSERT_TRUE(jobs.request_preview());
    auto running = jobs.start_preview();
    ASSERT_TRUE(running);
    EXPECT_FALSE(jobs.cancel_and_close());
    EXPECT_TRUE(running->cancel.is_cancelled());
    // Once a close is pending no new preview is taken, otherwise the window might never become
    // idle.
    EXPECT_FALSE(jobs.request_preview());
    EXPECT_EQ(jobs.finish(running->cancel, true), ImageToolAnswer::CloseWindow);
    EXPECT_TRUE(jobs.cancel_and_close());
}

TEST(ImageToolJobs, CancelWhileIdleDropsTheQueuedPreview) {
    ImageToolJobs jobs;
    EXPECT_TRUE(jobs.cancel());
    EXPECT_FALSE(jobs.start_preview());
    // Cancelling moves the generation on from 1 even though no job ever ran.
    EXPECT_EQ(jobs.generation(), 2U);
    EXPECT_EQ(jobs.status_text().en, "No result to save");
}

}  // namespace
}  // namespace brivanta::tools
