/*
 * Replaces the view's recognition worker with one that blocks on a gate, so a test chooses when a
 * result appears. One test counts presented frames while the job waits and then opens the gate;
 * the other closes the window first and checks that the callback stays silent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>

#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_window_display_fixture.hpp"

namespace brivanta::capture_window {
namespace {

using capture_view::RecognitionOutcome;
using capture_view::RecognitionReceipt;

// The window's own worker, with each recognition held on its worker thread until the test lets it
// finish with a made-up text.
class HeldRecognition : public testing::CaptureWindowDisplayTest {
protected:
    // Needs an open window, since it wraps the worker of the current view, and has to run before
    // recognition starts. The real job is dropped unnamed, so no text is read from the canvas; the
    // receipt passes through untouched, which keeps the delivery path the window's own.
    void hold_the_worker() {
        auto original = view().recognition.worker();
        view().recognition.lend_worker([this, original](std::function<RecognitionOutcome()>, RecognitionReceipt receipt) {
            original(
                [release = release_]() -> RecognitionOutcome {
                    release.wait();
                    capture_view::RecognitionFound found;
                    found.result.text = "held text";
                    return found;
                },
                std::move(receipt));
        });
    }

    std::promise<void> gate_;
    // Declared after gate_ because members initialise in declaration order; being shared, it can
    // be copied into the held job, which a plain future could not.
    std::shared_future<void> release_ = gate_.get_future().share();
};

TEST_F(HeldRecognition, TheWindowKeepsDrawingWhileItRecognisesAndTheResultArrivesOnTheView) {
    ui::Window& window = open_capture_window(plain_canvas(), image::PixelRect{100, 100, 300, 200}, {});
    hold_the_worker();
    auto delivered = std::make_shared<std::optional<std::string>>();
    capture_view::start_capture_recognition(view(), capture_view::RecognitionKind::Text,
                                            [delivered](capture_view::CaptureView&, core::Result<ocr::OcrResult> outcome) {
                                                if (outcome) *delivered = outcome->text;
                                            });
    window.refresh();
    // The scan overlay asks for frame after frame while the worker is held.
    const auto before = window.present_serial();
    // At least six further frames must be presented with the gate still shut.
    EXPECT_TRUE(wait_until([&] { return window.present_serial() > before + 5; }));
    EXPECT_FALSE(delivered->has_value());
    gate_.set_value();
    ASSERT_TRUE(wait_until([&] { return delivered->has_value(); }));
    EXPECT_EQ(**delivered, "held text");
    EXPECT_FALSE(view().jobs.recognising());
}

TEST_F(HeldRecognition, AWindowClosedMidRecognitionNeverReceivesTheResult) {
    ui::Window& window = open_capture_window(plain_canvas(), image::PixelRect{100, 100, 300, 200}, {});
    hold_the_worker();
    auto calls = std::make_shared<std::atomic<int>>(0);
    capture_view::start_capture_recognition(view(), capture_view::RecognitionKind::Text,
                                            [calls](capture_view::CaptureView&, core::Result<ocr::OcrResult>) { ++*calls; });
    window.close();
    ASSERT_TRUE(wait_until([&] { return app_->window(handle_) == nullptr; }));
    // Opened only once the window is gone, so the result cannot slip in before the close.
    gate_.set_value();
    // However long the event loop runs on, the receipt has no window to go to.
    EXPECT_FALSE(wait_until([&] { return calls->load() > 0; }, 1500));
}

}  // namespace
}  // namespace brivanta::capture_window
