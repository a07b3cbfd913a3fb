/*
 * Exercises the barcode tool's state without a window or a decoder. start_scan hands out a ticket
 * with a cancel token and a generation, and finish_scan accepts an outcome only when both match
 * the running scan. The tests play the scanner by passing in hand-made reports, then read the
 * status row, page, selection and copy texts. A running scan locks the options and delays closing
 * until its outcome has arrived.
 */
#include "main_window/state/barcode_tool_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brivanta::main_window {
namespace {

using barcode::BarcodeScanReport;
using barcode::BarcodeScanStop;

// 4 × 4 pixels of 4 bytes make the 64. No decoder reads them here; the image only has to be there
// for a scan to start.
std::shared_ptr<const image::BgraImage> source() {
    auto image = std::make_shared<image::BgraImage>();
    image->width = image->height = 4;
    image->pixels.assign(64, 255);
    return image;
}

// Only the texts and the stop reason vary. The message matters for a Limited stop, where the
// status quotes it in brackets.
BarcodeScanReport report_of(std::vector<std::string> texts, BarcodeScanStop stop = BarcodeScanStop::Complete) {
    BarcodeScanReport report;
    for (auto& text : texts) report.results.push_back({std::move(text), 0, 1, 3, 1, barcode::BarcodeFormat::Ean13});
    report.stop = stop;
    report.message = {"样本预算", "sample budget"};
    return report;
}

// A scan started and finished with `report`.
void scanned(BarcodeToolState& state, core::Result<BarcodeScanReport> outcome) {
    // The ticket's token and generation have to come back unchanged, or the outcome is ignored. A
    // fresh start also replaces the report of an earlier call on the same state.
    const auto ticket = state.start_scan(source());
    ASSERT_TRUE(ticket);
    EXPECT_EQ(state.finish_scan(ticket->request.cancel, ticket->generation, std::move(outcome)), BarcodeNext::redraw);
}

std::vector<std::string> numbered(std::size_t n) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < n; ++i) texts.push_back("code " + std::to_string(i));
    return texts;
}

TEST(BarcodeToolState, AScanNeedsAFormatAndAllTogglesAllSeven) {
    BarcodeToolState state;
    EXPECT_TRUE(state.all_formats());
    state.toggle_all();
    EXPECT_FALSE(state.any_format());
    EXPECT_FALSE(state.may_scan());
    EXPECT_FALSE(state.start_scan(source()));
    EXPECT_EQ(state.status_row().text.en, "Select at least one barcode format");
    EXPECT_EQ(state.status_row().kind, ToolStatusKind::error);
    // From none selected, seven single toggles switch all formats on. Taking one out again shows
    // that toggle_all fills up a partial selection and clears only a full one.
    for (std::size_t i = 0; i < 7; ++i) state.toggle_format(i);
    state.toggle_format(3);
    state.toggle_all();
    EXPECT_TRUE(state.all_formats());
    state.toggle_inverted();
    EXPECT_TRUE(state.inverted());
    EXPECT_EQ(state.status_row().text.en, "Options changed; press Scan");
    const auto ticket = state.start_scan(source());
    ASSERT_TRUE(ticket);
    EXPECT_TRUE(ticket->request.inverted);
    // The ticket carries the generation of the options it was started with, which lets a later
    // outcome be matched to them.
    EXPECT_EQ(ticket->generation, state.options_generation());
}

TEST(BarcodeToolState, PagesHoldThirtyTwoResults) {
    struct Case {
        std::size_t results;
        std::size_t asked;
        std::size_t page;
        std::size_t pages;
    };
    // A page beyond the end is clamped to the last one: asking for 9 with 40 results gives page 1
    // of 2. 65 results need 32 + 32 + 1, so three pages, and no results still count as one page.
    const Case cases[] = {{0, 3, 0, 1}, {32, 1, 0, 1}, {33, 1, 1, 2}, {40, 9, 1, 2}, {65, 2, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.results);
        BarcodeToolState state;
        scanned(state, report_of(numbered(c.results)));
        state.go_to_page(c.asked);
        EXPECT_EQ(state.page(), c.page);
        EXPECT_EQ(state.page_count(), c.pages);
        // Paging does not move the selection: it stays on the first result even when page 1 or 2
        // is shown.
        EXPECT_EQ(state.selected(), c.results ? std::optional<std::size_t>(0) : std::nullopt);
    }
}

TEST(BarcodeToolState, StatusFollowsTheScan) {
    BarcodeToolState state;
    EXPECT_EQ(state.status_row().text.en, "Press Scan to start");
    const auto ticket = state.start_scan(source());
    ASSERT_TRUE(ticket);
    {
        // The progress is shared with the scanning side, so it is written under its lock, as a
        // real scan would have to do.
        const std::lock_guard hold(ticket->request.progress->lock);
        ticket->request.progress->progress.attempts = 12;
    }
    // The first poll picks up the 12 attempts and reports a change; the second finds the same
    // numbers, so there is nothing to redraw.
    EXPECT_TRUE(state.poll_progress(ticket->generation));
    EXPECT_FALSE(state.poll_progress(ticket->generation));
    EXPECT_EQ(state.status_row().text.en, "Scanning… 12 attempts");
    EXPECT_EQ(state.status_row().kind, ToolStatusKind::busy);
    state.finish_scan(ticket->request.cancel, ticket->generation, report_of({}));
    // Once the scan has finished, polling for its generation has to stop.
    EXPECT_FALSE(state.polling(ticket->generation));
    EXPECT_EQ(state.status_row().text.en, "No barcodes of the selected formats found");
    EXPECT_EQ(state.status_row().kind, ToolStatusKind::idle);

    struct Case {
        BarcodeScanReport report;
        const char* en;
        const char* zh;
    };
    // All three outcomes carry results and count as information, even when the scan was cancelled
    // or cut short.
    const Case cases[] = {{report_of({"a", "b"}), "Found 2 barcodes", "找到 2 个条码"},
                          {report_of({"a"}, BarcodeScanStop::Cancelled), "Cancelled; kept 1 results", "已取消，保留 1 个结果"},
                          {report_of({"a"}, BarcodeScanStop::Limited), "Scanned partially (sample budget); found 1",
                           "只扫描了一部分（样本预算），找到 1 个"}};
    for (const auto& c : cases) {
        scanned(state, c.report);
        EXPECT_EQ(state.status_row().text.en, c.en);
        EXPECT_EQ(state.status_row().text.zh, c.zh);
        EXPECT_EQ(state.status_row().kind, ToolStatusKind::information);
    }
    // A cancellation that comes back as an error is still shown as information; other errors show
    // their own message as an error.
    scanned(state, core::Error::cancelled());
    EXPECT_EQ(state.status_row().text.en, "Cancelled before a scan report was ready; scan again");
    EXPECT_EQ(state.status_row().kind, ToolStatusKind::information);
    scanned(state, core::Error::bad_input({"坏", "bad"}));
    EXPECT_EQ(state.status_row().text.en, "bad");
    EXPECT_EQ(state.status_row().kind, ToolStatusKind::error);
}

TEST(BarcodeToolState, ACompletionOfAnotherScanChangesNothing) {
    BarcodeToolState state;
    const auto ticket = state.start_scan(source());
    ASSERT_TRUE(ticket);
    const core::CancelSource other;
    // First a foreign token with the right generation, then the right token with a generation one
    // too high: either mismatch is enough to drop the outcome.
    EXPECT_EQ(state.finish_scan(other.token(), ticket->generation, report_of({"x"})), BarcodeNext::nothing);
    EXPECT_EQ(state.finish_scan(ticket->request.cancel, ticket->generation + 1, report_of({"x"})), BarcodeNext::nothing);
    EXPECT_TRUE(state.running());
    EXPECT_FALSE(state.report());
}

TEST(BarcodeToolState, EscapeCancelsThenClosesAndAClosingScanIsNotShown) {
    BarcodeToolState state;
    const auto ticket = state.start_scan(source());
    ASSERT_TRUE(ticket);
    state.cancel();
    EXPECT_TRUE(ticket->request.cancel.is_cancelled());
    // cancel() only signals the token. The scan counts as running, and the status keeps saying so,
    // until finish_scan is called.
    EXPECT_EQ(state.status_row().text.en, "Scanning… 0 attempts");
    state.finish_scan(ticket->request.cancel, ticket->generation, report_of({"kept"}, BarcodeScanStop::Cancelled));
    // Results found before the cancellation are kept.
    EXPECT_EQ(state.result_count(), 1u);
    // With nothing running, the window may close at once.
    EXPECT_TRUE(state.request_close());

    BarcodeToolState closing;
    const auto running = closing.start_scan(source());
    ASSERT_TRUE(running);
    // False means not yet: the scan is cancelled, and its completion below answers with `close`
    // instead of `redraw`. The late result is dropped, since nobody will see it.
    EXPECT_FALSE(closing.request_close());
    EXPECT_TRUE(running->request.cancel.is_cancelled());
    EXPECT_EQ(closing.status_row().text.en, "Scanning… 0 attempts");
    EXPECT_EQ(closing.finish_scan(running->request.cancel, running->generation, report_of({"late"})), BarcodeNext::close);
    EXPECT_FALSE(closing.report());
    EXPECT_EQ(closing.status_row().text.en, "Cancelling and closing…");
    // A closing state hands out no more tickets, so no scan can outlast the window.
    EXPECT_FALSE(closing.start_scan(source()));
}

TEST(BarcodeToolState, OptionsWaitForTheScanAndDropTheReport) {
    BarcodeToolState state;
    const auto ticket = state.start_scan(source());
    ASSERT_TRUE(ticket);
    // Both toggles are ignored while the scan runs, so the options shown stay those the report was
    // made with.
    state.toggle_inverted();
    state.toggle_format(0);
    EXPECT_FALSE(state.inverted());
    EXPECT_TRUE(state.all_formats());
    state.finish_scan(ticket->request.cancel, ticket->generation, report_of({"a"}));
    ASSERT_EQ(state.result_count(), 1u);
    // Now idle, the toggle works, and it clears the report, the selection and the progress, which
    // belonged to the old options.
    state.toggle_format(2);
    EXPECT_FALSE(state.report());
    EXPECT_FALSE(state.selected());
    EXPECT_EQ(state.progress(), barcode::BarcodeScanProgress{});
}

TEST(BarcodeToolState, CopiesTakeTheRawTexts) {
    BarcodeToolState state;
    const std::string long_text(200, 'z');
    scanned(state, report_of({"one\ntwo", long_text, "three"}));
    EXPECT_EQ(state.copy_selected(), "one\ntwo");
    EXPECT_EQ(state.status_row().text.en, "Copied the current item's original text");
    state.select(1);
    // All 200 characters are copied, although the displayed text would be cut at 160.
    EXPECT_EQ(state.copy_selected(), long_text);
    // Three results have the indices 0 to 2, so 3 is ignored and the selection stays on 1.
    state.select(3);
    EXPECT_EQ(state.selected(), 1u);
    EXPECT_EQ(state.copy_all(), "one\ntwo\n" + long_text + "\nthree");
    EXPECT_EQ(state.status_row().text.en, "Copied 3 original values, separated by newlines");

    // The explicit length is needed: built from the bare literal, the string would end at the NUL.
    scanned(state, report_of({"ok", std::string("a\0b", 3)}));
    EXPECT_EQ(state.copy_selected(), "ok");
    // One text with a NUL refuses the whole copy rather than leaving that text out, while the
    // clean one could still be copied alone.
    EXPECT_FALSE(state.copy_all());
    EXPECT_EQ(state.status_row().text.en, "Contains NUL; the system text clipboard cannot copy it in full");
    EXPECT_EQ(state.status_row().kind, ToolStatusKind::error);

    // The limit counts the separators: two texts of half the limit need one byte more than it.
    scanned(state, report_of({std::string(kBarcodeCopyAllLimit / 2, 'a'), std::string(kBarcodeCopyAllLimit / 2, 'b')}));
    EXPECT_FALSE(state.copy_all());
    EXPECT_EQ(state.status_row().text.en, "Copy contents exceed the limit");
    // One byte less makes room for the newline: half + 1 + (half − 1) is exactly the limit, which
    // is still accepted.
    scanned(state, report_of({std::string(kBarcodeCopyAllLimit / 2, 'a'), std::string(kBarcodeCopyAllLimit / 2 - 1, 'b')}));
    EXPECT_TRUE(state.copy_all());
}

TEST(BarcodeDisplayText, ControlAndInvisibleCharactersAreWrittenOut) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"\x1b[0m", "\\u{1b}[0m"},
        {"x\u200Ey\u202Ez\u2066\uFEFF", "x\\u{200e}y\\u{202e}z\\u{2066}\\u{feff}"},
        {std::string("\0", 1) + "\x7f\u0085", "\\u{0}\\u{7f}\\u{85}"},
        {"\xff" "ok", "\uFFFDok"},
        {"条码", "条码"},
        {std::string(200, 'q'), std::string(160, 'q') + "…"},
        {std::string(160, 'q'), std::string(160, 'q')},
    };
    for (const auto& c : cases) EXPECT_EQ(barcode_display_text(c.text).en, c.shown) << c.text;
    // An empty text gets a placeholder in both languages, so its row does not look blank.
    EXPECT_EQ(barcode_display_text("").en, "(empty content)");
    EXPECT_EQ(barcode_display_text("").zh, "（空内容）");
}

}  // namespace
}  // namespace brivanta::main_window
