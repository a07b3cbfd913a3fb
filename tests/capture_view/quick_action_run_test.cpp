/*
 * Runs quick action recipes of up to three steps against a held capture and a host that records
 * copies, saves, pins and closing. A test sets the recipe, starts the run, and then plays the part
 * of whatever the step waits for: it calls a queued recognition's receipt with a prepared outcome,
 * or reports a save as finished. A run that completes closes the capture, while a failed or
 * cancelled one keeps it open and explains itself in the status message. Recognition receives its
 * outcome directly, so no engine runs here.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_keyboard.hpp"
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

settings::QuickActionRecipe recipe(std::array<std::uint8_t, 3> steps, bool edit_first = false) {
    settings::QuickActionRecipe made;
    made.steps = steps;
    made.edit_first = edit_first;
    return made;
}

// A two-by-two grid over the lines "a", "b", "c", "d" of a recognised table.
RecognitionFound found_table() {
    auto found = found_text({"a", "b", "c", "d"});
    // The first list holds the row edges and the second the column edges, matching the cells
    // below: index 2 gives row 1, column 0, and so a cell at x 0, y 10 of size 30 by 10.
    ocr::TableGrid grid{{0, 10, 20}, {0, 30, 60}, {}, 1.0f, ocr::TableSource::Lines};
    const char* texts[] = {"a", "b", "c", "d"};
    for (std::uint64_t i = 0; i < 4; ++i) {
        const std::uint64_t row = i / 2, column = i % 2;
        grid.cells.push_back({texts[i], row, column, 1, 1, static_cast<std::uint32_t>(column * 30),
                              static_cast<std::uint32_t>(row * 10), 30, 10, 1.0f});
    }
    found.table = grid;
    found.table_lines = std::vector<std::uint64_t>{0, 1, 2, 3};
    return found;
}

// Gives every test its own capture and worker queue. Tests that loop over cases build a new
// capture for each case instead, because a finished or stopped run leaves its state in the view.
class QuickAction : public ::testing::Test {
protected:
    // Sets the recipe and installs the queue without starting anything; it has to come before the
    // start, which reads both.
    void arm(std::array<std::uint8_t, 3> steps, bool edit_first = false) {
        capture.view.quick.set_recipe(recipe(steps, edit_first));
        worker.install(capture.view);
    }

    HeldCapture capture{PixelRect{10, 5, 30, 20}};
    QueuedWorker worker;
};

TEST_F(QuickAction, SelectAndCopyCopiesTheSelectionWhereItStandsAndEndsTheCapture) {
    arm({1, 0, 0});
    maybe_start_quick_action(capture.view, capture.host);
    ASSERT_TRUE(capture.host.copied);
    // The copied pixels must come from the selection itself. Its place on the desktop is the
    // desktop's origin plus the selection's corner: -60 + 10 = -50 and 10 + 5 = 15.
    EXPECT_TRUE(shows_pattern(*capture.host.copied, {10, 5, 30, 20}));
    // The desktop starts at (-60, 10).
    EXPECT_EQ(capture.host.copied_at, (core::DesktopRect{-50, 15, 30, 20}));
    EXPECT_EQ(capture.host.closed, 1);
    EXPECT_TRUE(capture.view.quick.completed());
    // Neither starter runs it again.
    maybe_start_quick_action(capture.view, capture.host);
    EXPECT_EQ(capture.host.closed, 1);
}

TEST_F(QuickAction, RecognisedTextGoesToTheClipboardAndTheCaptureEnds) {
    arm({4, 0, 0});
    maybe_start_quick_action(capture.view, capture.host);
    ASSERT_EQ(worker.queued.size(), 1u);
    // The recognition is only queued at this point, so the capture has to stay open until the
    // receipt.
    EXPECT_EQ(capture.host.closed, 0);
    EXPECT_EQ(capture.view.output.status_message(), "正在本机识别文字…");
    // The receipt is called with a ready outcome and the job's work is never run. The two lines
    // are joined by "\n", while the table below separates its rows with "\r\n".
    worker.queued[0].receipt(capture.view, capture.host, found_text({"Lumetra 截图", "第二行 line"}));
    EXPECT_EQ(capture.host.copied_text, "Lumetra 截图\n第二行 line");
    EXPECT_FALSE(capture.host.copied_html);
    EXPECT_EQ(capture.host.closed, 1);
}

TEST_F(QuickAction, ARecognisedTableGoesToTheClipboardAsTabSeparatedTextAndHtml) {
    arm({5, 0, 0});
    maybe_start_quick_action(capture.view, capture.host);
    ASSERT_EQ(worker.queued.size(), 1u);
    worker.queued[0].receipt(capture.view, capture.host, found_table());
    EXPECT_EQ(capture.host.copied_text, "a\tb\r\nc\td");
    ASSERT_TRUE(capture.host.copied_html);
    EXPECT_NE(capture.host.copied_html->find("<table"), std::string::npos);
    // The cells of the second row must keep their column order in the HTML as well.
    EXPECT_LT(capture.host.copied_html->find(">c<"), capture.host.copied_html->find(">d<"));
    EXPECT_EQ(capture.host.closed, 1);
}

TEST_F(QuickAction, AStepThatFindsNothingToCopyStopsTheRunAndKeepsTheCapture) {
    struct Case {
        const char* name;
        std::uint8_t step;
        // A function rather than a stored value, so the outcome is built when its case runs and
        // can be moved into the receipt.
        std::function<RecognitionOutcome()> outcome;
        const char* status;
    };
    const Case cases[] = {
        {"blank text", 4, [] { return RecognitionOutcome(found_text({"  ", "\t"})); }, "未识别到文字"},
        {"engine error", 4, [] { return RecognitionOutcome(std::unexpected(core::Error::untranslated(core::ErrorKind::io, "模型损坏"))); },
         "模型损坏"},
        {"no table", 5, [] { return RecognitionOutcome(found_text({"a b"})); }, "未找到可靠表格，已显示文字"},
        {"table note", 5,
         [] {
             // There is no table here either, but the note takes the place of the general "no
             // table" message from the case before.
             auto found = found_text({"a b"});
             found.note = core::BilingualText{"表格结构模型不可用", "Table model unavailable"};
             return RecognitionOutcome(std::move(found));
         },
         "表格结构模型不可用"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldCapture fresh{PixelRect{10, 5, 30, 20}};
        QueuedWorker queue;
        fresh.view.quick.set_recipe(recipe({c.step, 0, 0}));
        queue.install(fresh.view);
        maybe_start_quick_action(fresh.view, fresh.host);
        ASSERT_EQ(queue.queued.size(), 1u);
        queue.queued[0].receipt(fresh.view, fresh.host, c.outcome());
        // No step was completed before the failure, so the message carries no count in front of
        // it.
        EXPECT_EQ(fresh.view.output.status_message(), c.status);
        EXPECT_FALSE(fresh.host.copied_text);
        EXPECT_EQ(fresh.host.closed, 0);
        EXPECT_FALSE(fresh.view.quick.running());
    }
}

TEST_F(QuickAction, CopyThenQuickSaveEndsWithTheSavedTextAndAFailedSaveKeepsTheCapture) {
    struct Case {
        const char* name;
        // The result handed to the view as if the save had come back; no file is written.
        core::Result<core::BilingualText> outcome;
        int closed;
        const char* status;  // after the save came back
    };
    const Case cases[] = {
        {"saved", core::BilingualText{"已保存：/tmp/a.png", "Saved: /tmp/a.png"}, 1, "已保存：/tmp/a.png"},
        {"refused", std::unexpected(core::Error::io({"磁盘已满", "The disk is full"})), 0,
         "已完成 1 步，后续失败：磁盘已满"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldCapture fresh{PixelRect{10, 5, 30, 20}};
        fresh.view.quick.set_recipe(recipe({1, 3, 0}));
        maybe_start_quick_action(fresh.view, fresh.host);
        ASSERT_TRUE(fresh.host.copied);
        // The save runs with the finished output, as a quick save without the panel.
        ASSERT_TRUE(fresh.host.saved);
        // The save has been asked for but has not reported back, so the run must still count as
        // running.
        EXPECT_FALSE(fresh.host.save_panel);
        EXPECT_TRUE(fresh.view.quick.running());
        capture_save_finished(fresh.view, c.outcome, fresh.host);
        EXPECT_EQ(fresh.host.closed, c.closed);
        // A successful run closes the capture, so its message is looked for in a toast. After a
        // refusal the window remains and shows the message itself, with the copy counted as the
        // one completed step.
        if (c.closed) {
            ASSERT_FALSE(fresh.host.toasts.empty());
            EXPECT_EQ(fresh.host.toasts.back().first, c.status);
        } else {
            EXPECT_EQ(fresh.view.output.status_message(), c.status);
        }
    }
}

TEST_F(QuickAction, EscapeDuringTheSaveStepKeepsWhatWasWrittenAndStopsTheRest) {
    arm({3, 0, 0});
    maybe_start_quick_action(capture.view, capture.host);
    ASSERT_TRUE(capture.host.saved);
    // Cancelling signals the save's token but does not wait for it, so the save can still report
    // success afterwards.
    EXPECT_TRUE(cancel_quick_action(capture.view, capture.host));
    EXPECT_TRUE(capture.host.save_cancel.is_cancelled());
    // This late report is not dropped as a late recognition is: the file exists, so the message
    // names it and adds that the later steps were cancelled.
    capture_save_finished(capture.view, core::BilingualText{"已保存：/tmp/a.png", "Saved: /tmp/a.png"}, capture.host);
    EXPECT_EQ(capture.view.output.status_message(), "已保存：/tmp/a.png；后续步骤已取消");
    EXPECT_EQ(capture.host.closed, 0);
}

TEST_F(QuickAction, ThePinStepHandsTheCaptureToThePinAndATranslateStepWithoutAServiceFails) {
    arm({2, 0, 0});
    maybe_start_quick_action(capture.view, capture.host);
    // The recording host starts no hand-over: the step reports the window's own text.
    EXPECT_EQ(capture.host.pin_commands, 1);
    EXPECT_FALSE(capture.view.quick.running());

    HeldCapture fresh{PixelRect{10, 5, 30, 20}};
    fresh.view.quick.set_recipe(recipe({8, 0, 0}));
    // Points the settings at this capture's own folder, where the next statement writes the file.
    // The file has to be there before the run starts.
    fresh.view.switches.store_settings_in(settings::SettingsPlaces{fresh.folder.path(), fresh.folder.path()});
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // chosen profile exists but its endpoint is empty, which makes the translate step fail before
    // any request.
    std::ofstream(fresh.folder.path() / "settings.json")
        << R"({"service_profiles":[{"id":"mine","endpoint":"","model":"m"}],"translate_profile":"mine"})";
    maybe_start_quick_action(fresh.view, fresh.host);
    EXPECT_FALSE(fresh.view.quick.running());
    EXPECT_EQ(fresh.view.output.status_message(), "翻译服务未配置；请在 设置 ▸ 翻译 中填写接口地址");
    EXPECT_EQ(fresh.host.closed, 0);
}

TEST_F(QuickAction, AFailureAfterACompletedStepSaysHowManyStepsWereDone) {
    // Copy comes first and recognition second, so the copy is already done when the recognition
    // finds nothing.
    arm({1, 4, 0});
    maybe_start_quick_action(capture.view, capture.host);
    ASSERT_TRUE(capture.host.copied);
    ASSERT_EQ(worker.queued.size(), 1u);
    worker.queued[0].receipt(capture.view, capture.host, found_text({""}));
    // The count covers completed steps: the copy makes 1, and the failed recognition is not
    // included.
    EXPECT_EQ(capture.view.output.status_message(), "已完成 1 步，后续失败：未识别到文字");
    EXPECT_EQ(capture.host.closed, 0);
}

TEST_F(QuickAction, EscapeCancelsTheRecognitionStepAndItsLateResultIsDropped) {
    arm({4, 0, 0});
    maybe_start_quick_action(capture.view, capture.host);
    ASSERT_EQ(worker.queued.size(), 1u);
    ui::KeyDownEvent escape;
    escape.key = "escape";
    (void)capture_view_key_down(capture.view, escape, capture.host);
    EXPECT_EQ(capture.view.output.status_message(), "已取消快捷动作，选区已保留");
    // The view stops recognising at once, although the job is still in the worker's queue.
    EXPECT_FALSE(capture.view.jobs.recognising());
    // Delivers the outcome after the cancel; it must neither reach the clipboard nor close the
    // capture.
    worker.queued[0].receipt(capture.view, capture.host, found_text({"late"}));
    EXPECT_FALSE(capture.host.copied_text);
    EXPECT_EQ(capture.host.closed, 0);
    // Escape went to the running action, so the selection survives and the user can carry on from
    // it.
    EXPECT_TRUE(selection_rect(capture.view));
}

TEST_F(QuickAction, AnEditFirstRecipeWaitsForTheConfirm) {
    arm({1, 0, 0}, true);
    maybe_start_quick_action(capture.view, capture.host);
    EXPECT_FALSE(capture.host.copied);
    // Finish is what starts an edit-first recipe; the earlier start call had to leave the
    // clipboard untouched.
    dispatch_capture_action(capture.view, {CaptureActionKind::Finish}, capture.host);
    EXPECT_TRUE(capture.host.copied);
    EXPECT_EQ(capture.host.closed, 1);
}

TEST_F(QuickAction, NothingStartsWithoutAnAreaOrBeforeTheWindowIsActive) {
    // Built without a rectangle, so there is no selection for a step to work on.
    HeldCapture without_area;
    without_area.view.quick.set_recipe(recipe({1, 0, 0}));
    maybe_start_quick_action(without_area.view, without_area.host);
    EXPECT_FALSE(without_area.host.copied);

    arm({1, 0, 0});
    // The selection and recipe are both in place here, which leaves the inactive window as the one
    // reason not to start.
    capture.view.session.set_activated(false);
    maybe_start_quick_action(capture.view, capture.host);
    EXPECT_FALSE(capture.host.copied);
}

}  // namespace
}  // namespace brivanta::capture_view
