/*
 * Runs run_text_capture_job against in-memory callbacks and checks which alternative of the
 * returned variant comes back. Sources holds the canned control value, text blocks and recognition
 * result, and counts recognitions so a test can tell whether that step ran. Together the cases fix
 * the precedence: cancellation, then the control value, then window text merged with recognition.
 */
#include <gtest/gtest.h>

#include "detection/text_capture.hpp"

namespace brivanta::detection {
namespace {

// The area at canvas (100, 50): recognised boxes are relative to it, block rectangles are not.
struct Sources {
    std::optional<std::string> value;
    std::vector<RegionTextBlock> blocks;
    core::Result<annotation::RecognisedText> recognised = annotation::RecognisedText{};
    int recognitions = 0;

    // The callbacks capture this and read the fields when called, so the Sources object must
    // outlive the returned set and stay at the same address.
    TextCaptureSources make() {
        return {[this](const core::DesktopRect&, std::span<const WindowTarget>, const core::Rect<std::int32_t>&)
                    -> core::Result<std::optional<std::string>> { return value; },
                [this](const core::DesktopRect&, std::span<const WindowTarget>, const core::Rect<std::int32_t>&)
                    -> core::Result<std::vector<RegionTextBlock>> { return blocks; },
                [this](const image::BgraImage&, const core::CancelToken&) {
                    ++recognitions;
                    return recognised;
                }};
    }
};

TextCaptureJob job(bool deferred = false) {
    TextCaptureJob j;
    j.windows.resize(1);
    j.area = {100, 50, 400, 300};
    j.recognition_deferred = deferred;
    return j;
}

annotation::RecognisedText one_line() {
    return {"Total 42", {{"Total 42", annotation::HybridBox{10, 10, 100, 20}}},
            {{"Total", {10, 10, 50, 20}, 0}, {"42", {70, 10, 40, 20}, 0}}};
}

TEST(TextCapture, PrefersTheControlValueThenMergesWindowTextWithRecognition) {
    Sources s;
    s.value = "typed value";
    auto outcome = run_text_capture_job(job(), s.make());
    ASSERT_TRUE(std::holds_alternative<TextCaptureText>(outcome));
    EXPECT_EQ(std::get<TextCaptureText>(outcome).text, "typed value");
    EXPECT_EQ(std::get<TextCaptureText>(outcome).label.en, "Control text (current value)");
    EXPECT_EQ(s.recognitions, 0);

    // A window line below the recognised one joins it in reading order.
    Sources merged;
    // Less the area's origin, (110, 110) becomes (10, 60), below the recognised line that spans y
    // 10 to 30, hence second in the text.
    merged.blocks = {{"Due today", {110, 110, 80, 20}}};
    merged.recognised = one_line();
    outcome = run_text_capture_job(job(), merged.make());
    ASSERT_TRUE(std::holds_alternative<TextCaptureText>(outcome));
    EXPECT_EQ(std::get<TextCaptureText>(outcome).text, "Total 42\nDue today");
    EXPECT_EQ(std::get<TextCaptureText>(outcome).label.en, "Control value and text from the frozen screen");

    Sources pixels;
    pixels.recognised = one_line();
    outcome = run_text_capture_job(job(), pixels.make());
    EXPECT_EQ(std::get<TextCaptureText>(outcome).label.zh, "冻结画面文字");
}

TEST(TextCapture, DeferredRecognitionFailuresAndCancellation) {
    Sources s;
    // With no value, no blocks and recognition deferred there is nothing to report, which counts
    // as no text and not as a failure.
    EXPECT_TRUE(std::holds_alternative<TextCaptureNoText>(run_text_capture_job(job(true), s.make())));
    EXPECT_EQ(s.recognitions, 0);

    s.recognised = core::Error::bad_input({"模型缺失", "Model missing"});
    const auto failed = run_text_capture_job(job(), s.make());
    ASSERT_TRUE(std::holds_alternative<TextCaptureFailed>(failed));
    EXPECT_EQ(std::get<TextCaptureFailed>(failed).text.en, "Model missing");

    // Recognition reports cancellation through the same error channel as a real failure, and the
    // job must tell the two apart.
    s.recognised = core::Error::cancelled();
    EXPECT_TRUE(std::holds_alternative<TextCaptureCancelled>(run_text_capture_job(job(), s.make())));

    core::CancelSource source;
    auto cancelled_job = job();
    cancelled_job.cancel = source.token();
    source.cancel_and_drop();
    // A control value is ready to return, yet the token cancelled beforehand must still win.
    s.value = "typed value";
    EXPECT_TRUE(std::holds_alternative<TextCaptureCancelled>(run_text_capture_job(cancelled_job, s.make())));
}

}  // namespace
}  // namespace brivanta::detection
