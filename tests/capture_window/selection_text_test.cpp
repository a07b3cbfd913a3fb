/*
 * Covers both ends of capturing text from the selected area. selection_text_job turns a view into
 * a job holding the cropped pixels, and apply_text_capture_result takes the outcome back into the
 * view and tells the caller whether to copy text or to start recognition.
 */
#include <gtest/gtest.h>

#include "capture_view/view_fixture.hpp"
#include "capture_window/selection_text.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_window {
namespace {

using capture_view::testing::pattern_view;
using image::PixelRect;

TEST(SelectionText, TheJobCropsTheFrozenPixelsOfTheArea) {
    auto view = pattern_view(PixelRect{55, 5, 10, 20});
    const auto job = selection_text_job(view, {-60, 10, 100, 40}, {});
    ASSERT_TRUE(job) << job.error().message().en;
    EXPECT_TRUE(capture_view::testing::shows_pattern(job->image, {55, 5, 10, 20}));  // across both screens
    // The area stays in canvas coordinates; it is not shifted by the desktop origin (-60, 10)
    // passed to the job.
    EXPECT_EQ(job->area, (core::Rect<std::int32_t>{55, 5, 10, 20}));
    EXPECT_TRUE(job->recognition_deferred);
    EXPECT_FALSE(selection_text_job(pattern_view(), {-60, 10, 100, 40}, {}));  // no area
}

TEST(SelectionText, OutcomesEndInTheStatusLineOrTheClipboard) {
    const PixelRect area{0, 0, 10, 10};
    const auto capturing = settings::pick_ui_text_pair(kCapturingText);
    struct Case {
        const char* name;
        detection::TextCaptureOutcome outcome;
        std::optional<PixelRect> selection_now;
        std::string status;
        std::optional<std::string> copied;
        bool recognise;
    };
    const detection::TextCaptureText text{"hello", {"控件文字（当前值）", "Control text (current value)"}};
    // The outcome counts only while the selection still equals the job's area: one pixel of
    // movement discards good text. Text of white space alone is treated like no text and asks for
    // recognition.
    const Case cases[] = {
        {"cancelled", detection::TextCaptureCancelled{}, area, "", std::nullopt, false},
        {"moved", text, PixelRect{1, 0, 10, 10}, settings::pick_ui_text_pair({"选区已改变，请重新捕获文字", "The selection changed; capture the text again"}), std::nullopt, false},
        {"failed", detection::TextCaptureFailed{{"坏", "bad"}}, area, settings::pick_ui_text_pair({"坏", "bad"}), std::nullopt, false},
        {"no text", detection::TextCaptureNoText{}, area, "", std::nullopt, true},
        {"blank text", detection::TextCaptureText{" \n", {"x", "x"}}, area, "", std::nullopt, true},
        {"text", text, area, settings::pick_ui_text_pair({"控件文字（当前值）：已复制", "Control text (current value): copied"}), "hello", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(c.selection_now);
        // The view is put in the state of a running capture first, so a cleared flag and an empty
        // status line must come from the call under test and not from a fresh view.
        view.jobs.start_recognition();
        view.output.set_status_message(capturing);
        const auto follow_up = apply_text_capture_result(view, area, c.outcome);
        EXPECT_FALSE(view.jobs.recognising());
        EXPECT_EQ(view.output.status_message(), c.status);
        EXPECT_EQ(follow_up.copy_text, c.copied);
        EXPECT_EQ(follow_up.recognise, c.recognise);
    }
}

}  // namespace
}  // namespace brivanta::capture_window
