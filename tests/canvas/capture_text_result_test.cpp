/*
 * Checks that a recognition receipt or retry counts only while the session still stands where it
 * was asked for. A request begins under a content key, waits in a task slot and is claimed by its
 * id; reset, leave, a changed key or a newer first request ends that path. The last case covers
 * building the job from pixels and key.
 */
#include "canvas/text_result/capture_text_result.hpp"

#include <gtest/gtest.h>

#include "canvas/content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

TEST(TextResultSession, ReceiptsAfterResetOrLeaveAreDropped) {
    TextResultSession session;
    const auto ticket = session.begin_request(key_with(1), 0);
    // Copied out while the task is pending: the copy shares its cancellation state, so the effect
    // of reset can still be seen below.
    const auto token = session.first_task.pending()->token;
    EXPECT_TRUE(session.receipt_matches(ticket, key_with(1), 0));
    EXPECT_TRUE(session.reset(key_with(1)));
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_FALSE(session.claim_receipt(ticket.request_id).has_value());
    EXPECT_FALSE(session.receipt_matches(ticket, key_with(1), 0));  // older generation

    const auto second = session.begin_request(key_with(1), 0);
    // Ids run on across a reset, so a late receipt for the first request cannot claim the second.
    EXPECT_EQ(second.request_id, ticket.request_id + 1);
    const auto claimed = session.claim_receipt(second.request_id);
    ASSERT_TRUE(claimed.has_value());
    EXPECT_FALSE(session.first_task.pending().has_value());
    // False because the claim has already emptied the slot, leaving no request to withdraw; the
    // shown result's key is cleared all the same.
    EXPECT_FALSE(session.leave());
    EXPECT_FALSE(session.result_key().has_value());
}

TEST(TextResultSession, RetryNeedsAShownResultUnderTheSameKey) {
    TextResultSession session;
    EXPECT_FALSE(session.begin_retry(key_with(1), 0).has_value());  // nothing shown
    // Makes key 1 the shown result, which a retry must match.
    session.reset(key_with(1));
    EXPECT_FALSE(session.begin_retry(key_with(2), 0).has_value());  // capture changed
    const auto retry = session.begin_retry(key_with(1), 0);
    ASSERT_TRUE(retry.has_value());
    EXPECT_TRUE(retry->is_retry);
    EXPECT_FALSE(session.begin_retry(key_with(1), 0).has_value());  // another retry pending
    const auto retry_token = session.retry_task.pending()->token;
    session.begin_request(key_with(1), 0);  // a first recognition withdraws the retry
    EXPECT_TRUE(retry_token.is_cancelled());
    EXPECT_FALSE(session.retry_request().has_value());
    EXPECT_FALSE(session.begin_retry(key_with(1), 0).has_value());  // first request pending
}

TEST(TextResultSession, InvalidationComparesRevisionsAndOptionallyTheArea) {
    TextResultSession session;
    session.begin_request(key_with(1), 0);
    EXPECT_FALSE(session.invalidate_requests(key_with(1, {0, 0, 5, 5}), 0, false));  // area not compared
    EXPECT_TRUE(session.request().has_value());
    EXPECT_TRUE(session.invalidate_requests(key_with(2), 0, true));  // undo moved the revision
    EXPECT_FALSE(session.request().has_value());
    session.begin_request(key_with(1), 0);
    // With no current key at all, the pending request is withdrawn too.
    EXPECT_TRUE(session.invalidate_requests(std::nullopt, 0, true));
}

TEST(RecognitionJob, ImageMustMatchTheArea) {
    image::BgraImage image;
    image.width = 50;
    image.height = 40;
    image.pixels.assign(50 * 40 * 4, 7);
    render::CaptureContentKey key = key_with(1);
    key.canvas_rect = {-1920, 0, 800, 600};
    const auto job = make_recognition_job(image, key, false, true);
    ASSERT_TRUE(job.has_value());
    // The area starts 10 right of the canvas edge: -1920 + 10 = -1910.
    EXPECT_EQ(job->screen_x, -1910);
    EXPECT_TRUE(job->copy_only);
    image.width = 49;
    // The buffer shrinks with the width, so only the mismatch with the 50-wide area can refuse the
    // job.
    image.pixels.resize(49 * 40 * 4);
    EXPECT_FALSE(make_recognition_job(image, key, false, true).has_value());
}

}  // namespace
}  // namespace brivanta::canvas
