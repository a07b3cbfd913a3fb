#include <gtest/gtest.h>

#include "capture_view/capture_keyboard.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "recognition_worker_fixture.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::found_text;
using testing::HeldCapture;
using testing::QueuedWorker;

// The call count is kept apart from the contents so that a test can tell "never called" from
// "called with an error", and can notice a second delivery.
struct Delivered {
    int calls = 0;
    std::optional<std::string> text;
    std::optional<core::Error> error;
};

// The callback holds a reference, so the Delivered must outlive every receipt that may still run
// it. Both outcomes raise the count, which makes zero calls mean that neither text nor error came
// through.
std::function<void(CaptureView&, core::Result<ocr::OcrResult>)> recorder(Delivered& delivered) {
    return [&delivered](CaptureView&, core::Result<ocr::OcrResult> outcome) {
        ++delivered.calls;
        if (outcome) delivered.text = outcome->text;
        else delivered.error = outcome.error();
    };
}

class CaptureRecognition : public ::testing::Test {
protected:
    // The worker has to be in place before a test starts a request, or nothing would land in its
    // queue. GoogleTest builds a new fixture for each test, so queued[0] is that test's own first
    // request.
    void SetUp() override { worker.install(capture.view); }

    HeldCapture capture{PixelRect{10, 5, 30, 20}};
    QueuedWorker worker;
};

TEST_F(CaptureRecognition, TheResultComesBackOnTheViewWithTheProgressTextGone) {
    Delivered delivered;
    start_capture_recognition(capture.view, RecognitionKind::Text, recorder(delivered));
    // An assertion that ends the test, because queued[0] is indexed further down.
    ASSERT_EQ(worker.queued.size(), 1u);
    EXPECT_TRUE(capture.view.jobs.recognising());
    EXPECT_EQ(running_recognition(capture.view), RecognitionKind::Text);
    EXPECT_EQ(capture.view.output.status_message(), "正在本机识别文字…");
    EXPECT_EQ(delivered.calls, 0);

    worker.queued[0].receipt(capture.view, capture.host, found_text({"Brivanta 2026", "中文测试"}));
    EXPECT_EQ(delivered.calls, 1);
    EXPECT_EQ(delivered.text, "Brivanta 2026\n中文测试");
    EXPECT_FALSE(capture.view.jobs.recognising());
    EXPECT_FALSE(running_recognition(capture.view));
    EXPECT_EQ(capture.view.output.status_message(), "");
    // The same receipt again belongs to no request any more.
    worker.queued[0].receipt(capture.view, capture.host, found_text({"again"}));
    EXPECT_EQ(delivered.calls, 1);
}

TEST_F(CaptureRecognition, TheRecognitionKeyOverAnAreaShowsItsResultInTheWindow) {
    // The R key once ended in "not built": its result had nowhere to go.
    capture_view_key_down(capture.view, ui::KeyDownEvent{"r", "", {}, false}, capture.host);
    ASSERT_EQ(worker.queued.size(), 1u);
    EXPECT_EQ(running_recognition(capture.view), RecognitionKind::Text);
    worker.queued[0].receipt(capture.view, capture.host, found_text({"Brivanta 2026", "中文测试"}));
    ASSERT_TRUE((capture.view.recognised.ocr() != nullptr));
    ASSERT_TRUE(capture.view.recognised.ocr()->shown.result);
    EXPECT_EQ(capture.view.recognised.ocr()->shown.result->text, "Brivanta 2026\n中文测试");
}

TEST_F(CaptureRecognition, ATableRequestSaysThatTheModelMayBeDownloaded) {
    Delivered delivered;
    start_capture_recognition(capture.view, RecognitionKind::Table, recorder(delivered));
    EXPECT_EQ(running_recognition(capture.view), RecognitionKind::Table);
    EXPECT_EQ(capture.view.output.status_message(), "正在本机识别表格，首次使用需下载模型…");
}

TEST_F(CaptureRecognition, ANewRequestReplacesTheRunningOneWhoseResultIsDropped) {
    Delivered first, second;
    start_capture_recognition(capture.view, RecognitionKind::Text, recorder(first));
    start_capture_recognition(capture.view, RecognitionKind::Table, recorder(second));
    ASSERT_EQ(worker.queued.size(), 2u);
    // The replaced request answers while its successor is still running: it must neither reach its
    // callback nor end the newer job.
    worker.queued[0].receipt(capture.view, capture.host, found_text({"old"}));
    EXPECT_EQ(first.calls, 0);
    EXPECT_TRUE(capture.view.jobs.recognising());
    worker.queued[1].receipt(capture.view, capture.host, found_text({"new"}));
    EXPECT_EQ(second.text, "new");
}

TEST_F(CaptureRecognition, AResultForPixelsNoLongerShownIsDropped) {
    struct Case {
        const char* name;
        std::function<void(CaptureView&)> change;
    };
    // Each change touches one thing the result depends on. The first moves the area from x 10 to
    // 11 at the same size; the second puts the same source and overlay back, so the replacement
    // itself counts, not a difference in pixels.
    const Case cases[] = {
        {"area moved", [](CaptureView& view) { set_selection(view, PixelRect{11, 5, 30, 20}); }},
        {"frozen image swapped", [](CaptureView& view) { view.frozen.replace_image(view.frozen.source(), view.frozen.cursor_overlay()); }},
        {"annotations changed", [](CaptureView& view) { capture_view::testing::set_change_stamp(view.editing, view.editing.editor().document.change_stamp + 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view and queue for each case keep one change from making the next request stale
        // too.
        HeldCapture fresh{PixelRect{10, 5, 30, 20}};
        QueuedWorker queue;
        queue.install(fresh.view);
        Delivered delivered;
        start_capture_recognition(fresh.view, RecognitionKind::Text, recorder(delivered));
        c.change(fresh.view);
        queue.queued[0].receipt(fresh.view, fresh.host, found_text({"stale"}));
        EXPECT_EQ(delivered.calls, 0);
        // Dropping the result still ends the job, and the status message asks for a new run
        // instead of leaving the progress text up.
        EXPECT_FALSE(fresh.view.jobs.recognising());
        EXPECT_EQ(fresh.view.output.status_message(), "截图范围或内容已改变，请重新识别");
    }
}

TEST_F(CaptureRecognition, ACancelledRequestNeverDeliversAndItsWorkerSeesTheCancel) {
    Delivered delivered;
    start_capture_recognition(capture.view, RecognitionKind::Text, recorder(delivered));
    cancel_capture_recognition(capture.view, "测试取消");
    EXPECT_FALSE(capture.view.jobs.recognising());
    // The worker's engine stops at its first check of the token: the cancelled error, no text.
    auto outcome = worker.queued[0].work();
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(core::is_cancelled_error(outcome.error()));
    // The error was checked above because the outcome is moved away here. A cancelled error is
    // withheld from the callback just as a text would be.
    worker.queued[0].receipt(capture.view, capture.host, std::move(outcome));
    EXPECT_EQ(delivered.calls, 0);
}

// Uses no fixture, since that one always comes with a selected area.
TEST(CaptureRecognitionStart, WithoutASelectionNothingStarts) {
    HeldCapture capture;
    QueuedWorker worker;
    worker.install(capture.view);
    Delivered delivered;
    start_capture_recognition(capture.view, RecognitionKind::Text, recorder(delivered));
    EXPECT_TRUE(worker.queued.empty());
    EXPECT_FALSE(capture.view.jobs.recognising());
    // Only the presence of a message is required here, not its wording.
    EXPECT_FALSE(capture.view.output.status_message().empty());
}

}  // namespace
}  // namespace brivanta::capture_view
