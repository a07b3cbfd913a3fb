/*
 * Recognition is driven without a worker thread: the view is lent a queue that keeps each piece of
 * work together with its receipt until the test runs them. The first recognition and the later
 * retry both pass through this queue, so the test can look at the panel while the retry is still
 * waiting. The view has to be activated and given its session, environment and worker before
 * recognition starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/view_fixture.hpp"
#include "core/environment.hpp"
#include "selftest/text_fixture.hpp"
#include "support/temp_data_dir.hpp"

// The local engine reads one line of a real recognition again: known text drawn on the frozen
// screen is recognised as a whole, one word of its second line is selected, and the retry of that
// line offers the line's text as a candidate while the result stays as it was.
namespace brivanta::capture_window {
namespace {

using capture_view::CaptureView;
using capture_view::RecognitionOutcome;
using capture_view::RecognitionReceipt;

// The text image of 460 × 140 is pasted at (30, 20) and so ends at (490, 160), inside the screen
// with a margin on each side.
constexpr std::uint32_t kWidth = 520, kHeight = 180;

// Starts from opaque white, four bytes a pixel, and pastes the text over it. If the text cannot be
// rendered, the failure is recorded and the blank screen is returned, so the caller always gets a
// picture.
std::shared_ptr<const image::BgraImage> text_screen() {
    auto screen = std::make_shared<image::BgraImage>();
    screen->width = kWidth;
    screen->height = kHeight;
    screen->pixels.assign(std::size_t{kWidth} * kHeight * 4, 0xFF);
    auto text = selftest::render_text_fixture("Lumetra reads 2048\nSecond line here", 460, 140, 30,
                                              selftest::FixtureBackground::Opaque);
    EXPECT_TRUE(text);
    if (text) selftest::paste_image(*screen, *text, 30, 20);
    return screen;
}

// Runs each job when the test says, on the test's thread.
struct HeldJobs {
    std::vector<std::pair<std::function<RecognitionOutcome()>, RecognitionReceipt>> waiting;
    // Takes jobs in the order they came. Each is moved out and erased before it runs, since its
    // receipt may queue another job and so move the vector's elements; the loop then picks up the
    // new one too.
    void run_all(CaptureView& view, capture_view::CaptureHost& host) {
        while (!waiting.empty()) {
            auto job = std::move(waiting.front());
            waiting.erase(waiting.begin());
            job.second(view, host, job.first());
        }
    }
};

TEST(LocalLineRetryEngine, TheRetriedLineComesBackAsACandidateAndTheResultStays) {
    // Declared ahead of the view, so the directory outlives the view whose session and environment
    // point into it.
    testing::TempDataDir data;
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, kWidth, kHeight};
    input.source.images = {{text_screen(), {0, 0, kWidth, kHeight}}};
    input.screens = {{0, 0, kWidth, kHeight}};
    input.initial_area = image::PixelRect{0, 0, kWidth, kHeight};
    input.settings = settings::default_settings({});
    auto view = capture_view::new_capture_view(std::move(input));
    view.session.set_activated(true);
    view.session.hold(capture_view::testing::held_session(data.path()));
    // Only the data directory is replaced; the other settings come from the running process.
    auto environment = core::Environment::from_process();
    environment.data_dir = data.path().string();
    view.recognition.set_environment(std::move(environment));
    HeldJobs held;
    view.recognition.lend_worker([&held](std::function<RecognitionOutcome()> work, RecognitionReceipt receipt) {
        held.waiting.emplace_back(std::move(work), std::move(receipt));
    });
    capture_view::testing::RecordingHost host;

    // This only queues the work. The callback installs the result later, when the held job's
    // receipt runs.
    capture_view::start_capture_recognition(view, capture_view::RecognitionKind::Text,
                                            [](CaptureView& live, core::Result<ocr::OcrResult> outcome) {
                                                ASSERT_TRUE(outcome) << outcome.error().message().en;
                                                capture_view::install_capture_ocr_result(live, std::move(*outcome), false);
                                            });
    held.run_all(view, host);
    // An assertion that fails inside the callback leaves only the callback, so the test checks
    // here that a result was really installed.
    ASSERT_TRUE(view.recognised.ocr() && view.recognised.ocr()->retry);
    // A copy of the text, so the comparison at the end does not depend on what the retry does to
    // the shown result.
    const std::string original = view.recognised.ocr()->shown.result->text;
    const auto second = original.find("Second");
    ASSERT_NE(second, std::string::npos) << original;

    // "line" alone is selected; the retry takes its whole line.
    const auto word = original.find("line", second);
    ASSERT_NE(word, std::string::npos) << original;
    // The range ends past its last letter: the four letters of "line". The search began at
    // "Second", so an earlier match could not be taken.
    capture_view::set_layer_selection(*view.recognised.ocr(), {word, word + 4});
    const auto target = capture_view::retry_line_target(*view.recognised.ocr());
    ASSERT_TRUE(target);
    ASSERT_TRUE(apply_ocr_panel_action(view, capture_view::OcrPanelRetryLine{target->start, target->end}, host))
        << view.output.status_message();
    // Exactly one job waits and has not run yet, so the title below is the one shown during the
    // retry.
    ASSERT_EQ(held.waiting.size(), 1u);
    EXPECT_EQ(view.recognised.ocr()->retry->title().en, "Line 2 candidate · keeps original");
    held.run_all(view, host);

    ASSERT_TRUE(view.recognised.ocr()->retry->candidate()) << view.recognised.ocr()->retry->status().en;
    EXPECT_EQ(view.recognised.ocr()->retry->candidate()->candidate_text, "Second line here");
    EXPECT_EQ(view.recognised.ocr()->shown.result->text, original);
    // The candidate is only offered in the panel; nothing is added to the drawing.
    EXPECT_TRUE(view.editing.editor().document.entries.empty());
}

}  // namespace
}  // namespace brivanta::capture_window
