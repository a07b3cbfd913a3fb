// The capture's outputs and the capture history: one image per capture, whichever output comes
// first, none for a quick action that keeps out of the history, and a failed add said.
#include <gtest/gtest.h>

#include "capture_view/output_actions.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "recognition_worker_fixture.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::found_text;
using testing::HeldCapture;
using testing::QueuedWorker;
using testing::shows_pattern;

constexpr PixelRect kArea{10, 5, 30, 20};

settings::QuickActionRecipe recipe(std::array<std::uint8_t, 3> steps, bool skip_history = false) {
    settings::QuickActionRecipe made;
    made.steps = steps;
    made.skip_history = skip_history;
    return made;
}

TEST(CaptureHistory, OneCaptureAddsItsOutputOnceWhicheverOutputComesFirst) {
    struct Case {
        const char* what;
        std::optional<settings::QuickActionRecipe> recipe;
        std::size_t history;
    };
    const Case cases[] = {
        {"a plain copy", std::nullopt, 1},
        {"copy, then recognised text", recipe({1, 4, 0}), 1},
        {"recognised text alone still keeps the image", recipe({4, 0, 0}), 1},
        {"a quick action that keeps out of the history", recipe({1, 4, 0}, true), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldCapture capture{kArea};
        QueuedWorker worker;
        worker.install(capture.view);
        if (c.recipe) {
            capture.view.quick.set_recipe(*c.recipe);
            maybe_start_quick_action(capture.view, capture.host);
            for (std::size_t i = 0; i < worker.queued.size(); ++i)
                worker.queued[i].receipt(capture.view, capture.host, found_text({"Lumetra"}));
        } else {
            copy_current_output(capture.view, capture.host);
            // A second copy of the same capture adds nothing more.
            copy_current_output(capture.view, capture.host);
        }
        ASSERT_EQ(capture.host.history.size(), c.history);
        if (c.history) {
            EXPECT_TRUE(shows_pattern(capture.host.history[0], kArea));
        }
        EXPECT_GE(capture.host.closed, 1);
    }
}

TEST(CaptureHistory, AFailedAddKeepsTheOutputAndSaysWhy) {
    const core::Error full = core::Error::io({"磁盘已满", "The disk is full"});
    HeldCapture plain{kArea};
    plain.host.history_error = full;
    copy_current_output(plain.view, plain.host);
    ASSERT_TRUE(plain.host.copied);
    ASSERT_FALSE(plain.host.toasts.empty());
    EXPECT_EQ(plain.host.toasts.back().first, "复制已完成，但历史保存失败：磁盘已满");

    // In a quick action the run goes on and its summary carries the note.
    HeldCapture quick{kArea};
    quick.host.history_error = full;
    quick.view.quick.set_recipe(recipe({1, 0, 0}));
    maybe_start_quick_action(quick.view, quick.host);
    ASSERT_TRUE(quick.host.copied);
    EXPECT_EQ(quick.host.closed, 1);
    ASSERT_FALSE(quick.host.toasts.empty());
    EXPECT_NE(quick.host.toasts.back().first.find("图片已复制，但历史保存失败：磁盘已满"), std::string::npos)
        << quick.host.toasts.back().first;
}

}  // namespace
}  // namespace brivanta::capture_view
