#include "main_window/state/qr_generator_state.hpp"

#include <gtest/gtest.h>

namespace brivanta::main_window {
namespace {

using Size = std::pair<std::uint32_t, std::uint32_t>;
const core::Result<Size> kMade = Size{132, 132};

std::string row_text(const QrGeneratorState& qr, std::size_t bytes) { return qr.status_row(bytes, false).text.en; }

TEST(QrGeneratorState, ATypedTextIsMadeOnceAndAnEditDuringTheJobMakesItAgain) {
    QrGeneratorState qr;
    EXPECT_EQ(row_text(qr, 0), "Type text or a link to generate");
    EXPECT_TRUE(qr.edit(3));
    auto job = qr.start_generation(3, false);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->scale, 4u);
    EXPECT_FALSE(qr.start_generation(3, false));  // one job at a time
    EXPECT_EQ(qr.status_row(3, false).kind, ToolStatusKind::busy);
    EXPECT_EQ(qr.placeholder().en, "Generating QR code…");

    // Typing meanwhile: the result is stale and the next generation starts at once, unless the
    // debounce already waits for the typing to stop.
    EXPECT_TRUE(qr.edit(4));
    EXPECT_EQ(qr.finish_generation(job->token, kMade, 4, false), QrNext::generate);
    EXPECT_FALSE(qr.current_size());
    job = qr.start_generation(4, false);
    ASSERT_TRUE(job);
    EXPECT_TRUE(qr.edit(5));
    EXPECT_EQ(qr.finish_generation(job->token, kMade, 5, true), QrNext::nothing);

    job = qr.start_generation(5, false);
    ASSERT_TRUE(job);
    EXPECT_EQ(qr.finish_generation(job->token, core::Result<Size>(Size{132, 100}), 5, false), QrNext::nothing);
    EXPECT_EQ(qr.current_size(), (Size{132, 100}));
    EXPECT_EQ(row_text(qr, 5), "Ready · 132 × 100 px");
    EXPECT_EQ(qr.status_row(5, true).text.en, "Type text or a link to generate");  // composing: not enabled

    // A completion of a job the slot no longer holds changes nothing.
    EXPECT_EQ(qr.finish_generation(job->token, kMade, 5, false), QrNext::nothing);
    EXPECT_EQ(qr.current_size(), (Size{132, 100}));
}

// Edit or save hands over only a current code, never during a job or an open composition; a
// window that could not open leaves its error as the status.
TEST(QrGeneratorState, EditOrSaveNeedsACurrentCodeAndAnIdleGenerator) {
    QrGeneratorState qr;
    EXPECT_FALSE(qr.may_edit(false));  // nothing made yet
    ASSERT_TRUE(qr.edit(3));
    auto job = qr.start_generation(3, false);
    ASSERT_TRUE(job);
    EXPECT_FALSE(qr.may_edit(false));  // generating
    EXPECT_EQ(qr.finish_generation(job->token, kMade, 3, false), QrNext::nothing);
    EXPECT_TRUE(qr.may_edit(false));
    EXPECT_FALSE(qr.may_edit(true));  // composing
    qr.edit_failed({"工具窗口打不开", "The tool window did not open"});
    EXPECT_EQ(qr.status(), (core::BilingualText{"工具窗口打不开", "The tool window did not open"}));
    EXPECT_TRUE(qr.status_is_error());
    ASSERT_TRUE(qr.edit(4));
    EXPECT_FALSE(qr.may_edit(false));  // the code no longer matches the text
}

TEST(QrGeneratorState, TextsOutOfRangeAreRefusedOrWarned) {
    QrGeneratorState qr;
    EXPECT_FALSE(qr.edit(0));
    EXPECT_FALSE(qr.start_generation(0, false));
    EXPECT_EQ(row_text(qr, 0), "Enter at most 4096 UTF-8 bytes");
    EXPECT_TRUE(qr.status_is_error());
    EXPECT_FALSE(qr.edit(4097));
    EXPECT_EQ(row_text(qr, 4097), "Content exceeds 4096 bytes; shorten it");
    EXPECT_EQ(qr.status_row(4097, false).kind, ToolStatusKind::error);
    EXPECT_TRUE(qr.edit(4096));
    EXPECT_FALSE(qr.start_generation(4096, true));  // an open composition waits
    EXPECT_TRUE(qr.start_generation(4096, false));
}

TEST(QrGeneratorState, TheScaleRemakesTheCodeOnlyWhenIdleAndChanged) {
    QrGeneratorState qr;
    EXPECT_FALSE(qr.set_scale(4, 3));   // already 4
    EXPECT_FALSE(qr.set_scale(5, 3));   // not a scale
    EXPECT_TRUE(qr.set_scale(16, 3));
    EXPECT_FALSE(qr.set_scale(8, 0));   // changed, but nothing to make
    EXPECT_EQ(qr.scale(), 8u);
    auto job = qr.start_generation(3, false);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->scale, 8u);
    EXPECT_FALSE(qr.set_scale(2, 3));   // busy
    EXPECT_EQ(qr.scale(), 8u);
}

TEST(QrGeneratorState, CancelAndCloseWaitForTheJob) {
    QrGeneratorState qr;
    ASSERT_TRUE(qr.edit(3));
    auto job = qr.start_generation(3, false);
    ASSERT_TRUE(job);
    qr.cancel();
    EXPECT_TRUE(job->token.is_cancelled());
    EXPECT_EQ(row_text(qr, 3), "Cancellation requested; waiting for the current task");
    EXPECT_EQ(qr.finish_generation(job->token, kMade, 3, false), QrNext::nothing);
    EXPECT_EQ(row_text(qr, 3), "Generation cancelled");
    EXPECT_FALSE(qr.current_size());

    job = qr.start_generation(3, false);
    ASSERT_TRUE(job);
    EXPECT_FALSE(qr.request_close());
    EXPECT_TRUE(job->token.is_cancelled());
    EXPECT_EQ(row_text(qr, 3), "Cancelling and closing…");
    EXPECT_FALSE(qr.edit(4));  // edits are ignored while closing
    EXPECT_EQ(qr.finish_generation(job->token, kMade, 3, false), QrNext::close);

    QrGeneratorState idle;
    EXPECT_TRUE(idle.request_close());
}

TEST(QrGeneratorState, ACopyNeedsTheClipboardsSequenceAndACurrentCode) {
    QrGeneratorState qr;
    EXPECT_FALSE(qr.start_copy(true, false));  // nothing made yet
    ASSERT_TRUE(qr.edit(3));
    auto job = qr.start_generation(3, false);
    ASSERT_TRUE(job);
    (void)qr.finish_generation(job->token, kMade, 3, false);

    EXPECT_FALSE(qr.start_copy(false, false));
    EXPECT_EQ(row_text(qr, 3), "Cannot read clipboard state; try again");
    auto copy = qr.start_copy(true, false);
    ASSERT_TRUE(copy);
    EXPECT_EQ(qr.state(), QrJobState::copying);
    EXPECT_TRUE(qr.copy_still_wanted(copy->token));
    EXPECT_EQ(qr.finish_copy(copy->token, core::Result<void>{}), QrNext::nothing);
    EXPECT_EQ(row_text(qr, 3), "QR image copied");

    copy = qr.start_copy(true, false);
    ASSERT_TRUE(copy);
    (void)qr.finish_copy(copy->token, core::Result<void>(core::Error::bad_input({"剪贴板已变化", "The clipboard changed"})));
    EXPECT_EQ(row_text(qr, 3), "The clipboard changed");
    EXPECT_TRUE(qr.status_is_error());

    // Cancelled while the payloads are prepared: they are not written.
    copy = qr.start_copy(true, false);
    ASSERT_TRUE(copy);
    qr.cancel();
    EXPECT_FALSE(qr.copy_still_wanted(copy->token));
    (void)qr.finish_copy(copy->token, std::nullopt);
    EXPECT_EQ(row_text(qr, 3), "Copy cancelled");
}

}  // namespace
}  // namespace brivanta::main_window
