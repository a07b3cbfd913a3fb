/*
 * Runs the quick action steps that read a QR code, from a drawn screen to the copied text. The
 * reading itself is real: a generated code is placed in the screen image, the queued job decodes
 * it, and its receipt hands the outcome back to the view. The queue holds the job until a test
 * finishes it, which leaves room to look at the running state or to cancel in between.
 */
#include <gtest/gtest.h>

#include "barcode/qr_generation.hpp"
#include "capture_view/quick_action/code_step.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "recognition_worker_fixture.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::QueuedWorker;

// A 260 × 200 screen of light grey holding the QR code of `text` at (30, 20).
std::shared_ptr<const image::BgraImage> screen_with_code(const std::string& text) {
    auto screen = testing::solid_screen(260, 200, {231, 228, 220, 255});
    const auto code = barcode::generate_qr_image(text, 4, {32'000'000, 65'535}, {});
    // The function returns a value, so a fatal assertion cannot be used here; the failure is
    // recorded and the plain screen returned.
    if (!code) {
        ADD_FAILURE() << code.error().message().en;
        return screen;
    }
    for (std::uint32_t y = 0; y < code->height; ++y) {
        // Rows are copied one at a time because the two images differ in width. At four bytes a
        // pixel, row 0 lands at pixel 20 * 260 + 30 = 5230, which is byte 20920.
        std::copy_n(code->pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * code->width * 4),
                    code->width * 4,
                    screen->pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y + 20} * 260 + 30) * 4));
    }
    return screen;
}

struct CodeCapture {
    explicit CodeCapture(const std::string& text, std::uint8_t step) {
        CaptureViewInput input;
        input.source.canvas = {0, 0, 260, 200};
        input.source.images = {{screen_with_code(text), {0, 0, 260, 200}}};
        input.screens = {{0, 0, 260, 200}};
        // The selection starts 20 pixels left of the code and 15 above it, so a light margin stays
        // around the code.
        input.initial_area = PixelRect{10, 5, 240, 190};
        input.settings = settings::default_settings({});
        view.emplace(new_capture_view(std::move(input)));
        view->session.set_activated(true);
        view->session.hold(testing::held_session(folder.path()));
        settings::QuickActionRecipe recipe;
        // The zero slots add no step, so the run ends after the one under test.
        recipe.steps = {step, 0, 0};
        view->quick.set_recipe(recipe);
        worker.install(*view);
    }
    // Runs the queued reading as the window's worker would, then its receipt on the UI thread.
    void finish_reading() {
        ASSERT_EQ(worker.queued.size(), 1u);
        auto outcome = worker.queued[0].work();
        worker.queued[0].receipt(*view, host, std::move(outcome));
    }

    ::brivanta::testing::TempDataDir folder;
    // Declared after the folder and so destroyed before it: the session held by the view was made
    // with that folder's path.
    std::optional<CaptureView> view;
    testing::RecordingHost host;
    QueuedWorker worker;
};

TEST(QuickActionCodeStep, CopiesTheExactPayloadAndEndsTheCapture) {
    // The payloads mix ASCII with characters of two and three bytes in UTF-8, so a wrong
    // conversion would show in the copied text.
    for (const std::string text : {"https://example.org/a?b=1", "扫码复制：二维码内容", "Größe ½"}) {
        SCOPED_TRACE(text);
        CodeCapture capture(text, 6);
        maybe_start_quick_action(*capture.view, capture.host);
        EXPECT_TRUE(capture.view->jobs.recognising());
        capture.finish_reading();
        EXPECT_EQ(capture.host.copied_text, text);
        EXPECT_FALSE(capture.view->jobs.recognising());
        EXPECT_EQ(capture.host.closed, 1);
    }
    // The notice counts characters, not bytes: three Chinese characters, a space and two letters
    // make 6, although they take 12 bytes.
    EXPECT_EQ(copied_code_notice("二维码 ab").en, "Copied 6 QR chars");
    EXPECT_EQ(copied_code_notice("二维码 ab").zh, "已复制二维码内容 6 字");
}

TEST(QuickActionCodeStep, StopsWhenThereIsNoCodeOrNoLinkAndDropsALateResult) {
    {
        // The code is readable here, but step 7 needs a link, so the run stops with a message and
        // the capture stays open.
        CodeCapture capture("plain words", 7);
        maybe_start_quick_action(*capture.view, capture.host);
        capture.finish_reading();
        EXPECT_EQ(capture.host.closed, 0);
        EXPECT_NE(capture.view->output.status_message().find("内容不是链接"), std::string::npos)
            << capture.view->output.status_message();
    }
    {
        CodeCapture capture("late", 6);
        maybe_start_quick_action(*capture.view, capture.host);
        EXPECT_TRUE(cancel_quick_action(*capture.view, capture.host));
        // The job is still queued after the cancel, so its work and receipt run as usual; the
        // result must be dropped on arrival.
        capture.finish_reading();
        EXPECT_FALSE(capture.host.copied_text.has_value());
        EXPECT_EQ(capture.host.closed, 0);
    }
}

}  // namespace
}  // namespace brivanta::capture_view
