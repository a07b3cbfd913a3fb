/*
 * Checks which pending text jobs survive when the capture changes under them. A view holds the
 * session, the recognition slot, the auto-copy retry and the status line, and each sweep compares
 * their keys with the present state of the capture. Jobs whose key no longer matches are
 * withdrawn, and the status changes only where the dropped job owns the message.
 */
#include "canvas/text_result/stale_jobs.hpp"

#include <gtest/gtest.h>

#include "canvas/content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

// Owns the four pieces of state that one sweep works on, so that a test can arm some of them,
// sweep, and read the effects back from the same members.
struct View {
    TextResultSession session;
    RecognitionRequestSlot recognition;
    std::optional<AutoCopyRetry> auto_copy;
    std::string status;
    SweepOutcome sweep(const CaptureNow& now) { return sweep_stale_capture_jobs({session, recognition, auto_copy, status}, now); }
};

// A foreign token and a null identity both leave the request pending, so a late or unrelated
// worker cannot take the slot. Only the matching claim hands back the value passed in, here 5.
TEST(RecognitionRequest, ClaimedOnlyByItsOwnToken) {
    RecognitionRequestSlot slot;
    const auto task = register_recognition_request(slot, key_with(1));
    EXPECT_EQ(task.request.kind, render::KeyKind::Full);
    const core::CancelSource other;
    EXPECT_FALSE(claim_recognition_request(slot, other.identity()));
    EXPECT_FALSE(claim_recognition_request_with_result(slot, nullptr, 5));
    EXPECT_TRUE(slot.pending());
    EXPECT_EQ(claim_recognition_request_with_result(slot, task.token.identity(), 5), 5);
    EXPECT_FALSE(slot.pending());
    EXPECT_TRUE(task.token.is_cancelled());  // released: the finished worker's link is let go
}

// One key change must clear both jobs, and must cancel the token that the recognition worker
// holds.
TEST(SweepStaleCaptureJobs, UndoWithdrawsTheFirstRecognitionAndTheRecognitionRequest) {
    View v;
    v.session.begin_request(key_with(1), 0);
    const auto recognition = register_recognition_request(v.recognition, key_with(1));
    v.status = "保存失败";
    EXPECT_FALSE(v.sweep({.content_key = key_with(1)}).recognition_withdrawn);  // unchanged
    EXPECT_TRUE(v.session.request());
    const auto outcome = v.sweep({.content_key = key_with(2)});  // an undo moved the revision
    EXPECT_TRUE(outcome.recognition_withdrawn);
    EXPECT_FALSE(v.session.request());
    EXPECT_FALSE(v.recognition.pending());
    EXPECT_TRUE(recognition.token.is_cancelled());
    EXPECT_EQ(v.status, "保存失败");  // only the retry message is replaced
}

TEST(SweepStaleCaptureJobs, WithoutAnAreaTheWholeCanvasKeyKeepsUnchangedTickets) {
    View v;
    v.session.begin_request(key_with(1), 0);
    // The state without an output area: same canvas, source and revisions, another area.
    const CaptureNow none{.without_area = true, .whole_canvas_key = key_with(1, {0, 0, 800, 600})};
    EXPECT_FALSE(v.sweep(none).recognition_withdrawn);
    EXPECT_TRUE(v.session.request());
    // In any other state without an area every ticket goes.
    EXPECT_TRUE(v.sweep({}).recognition_withdrawn);
    EXPECT_FALSE(v.session.request());
}

// Here the status line holds the retry's own progress message, so dropping the retry must replace
// it; otherwise the view would go on announcing work that has ended.
TEST(SweepStaleCaptureJobs, ADroppedRetryReplacesOnlyTheRetryMessage) {
    View v;
    v.session.reset(key_with(1));
    ASSERT_TRUE(v.session.begin_retry(key_with(1), 0));
    v.status = "正在本机重新识别文字…";
    v.sweep({.content_key = key_with(3)});
    EXPECT_FALSE(v.session.retry_request());
    EXPECT_EQ(v.status, "当前截图或结果文字已改变，保留当前结果");
}

// The retry is bound to both a capture key and the identity of the shown result, 7 here. Each
// changed state breaks just one condition: the key, the identity, or the full text edit being
// closed.
TEST(SweepStaleCaptureJobs, AutoCopyRetryLivesWhileItsResultAndKeyHold) {
    View v;
    v.auto_copy = AutoCopyRetry{{render::KeyKind::Full, key_with(1)}, 7};
    const CaptureNow same{.content_key = key_with(1), .shown_result_identity = 7};
    v.sweep(same);
    EXPECT_TRUE(v.auto_copy);
    EXPECT_TRUE(v.status.empty());
    for (const CaptureNow& changed : {CaptureNow{.content_key = key_with(2), .shown_result_identity = 7},
                                      CaptureNow{.content_key = key_with(1), .shown_result_identity = 8},
                                      CaptureNow{.content_key = key_with(1), .shown_result_identity = 7,
                                                 .full_text_edit_open = true}}) {
        // The sweep drops the retry, so each round arms a new one and clears the status; a message
        // left from the round before could otherwise pass the check.
        v.auto_copy = AutoCopyRetry{{render::KeyKind::Full, key_with(1)}, 7};
        v.status.clear();
        v.sweep(changed);
        EXPECT_FALSE(v.auto_copy);
        EXPECT_EQ(v.status, "截图已改变，自动复制已取消；旧文字仍保留");
    }
}

}  // namespace
}  // namespace brivanta::canvas
