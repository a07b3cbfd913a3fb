#include <gtest/gtest.h>

#include "barcode/qr_generation.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/qr_panel/qr_panel_actions.hpp"
#include "capture_view/qr_panel/qr_popup_layout.hpp"
#include "recognition_worker_fixture.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using Kind = QrHoverTarget::Kind;

QrPanelState panel_with(std::vector<std::string> texts) {
    QrPanelState panel;
    const auto generation = panel.follow_selection(image::PixelRect{0, 0, 400, 300});
    std::vector<QrPanelItem> items;
    for (std::size_t i = 0; i < texts.size(); ++i) items.push_back({texts[i], 50.0f + 100.0f * static_cast<float>(i), 60});
    EXPECT_TRUE(panel.apply_scan(*generation, std::move(items)));
    return panel;
}

TEST(QrPanel, ScansOnlyQualifyingNewSelectionsAndDropsStaleResults) {
    struct Case {
        image::PixelRect area;
        bool qualifies;
    };
    const Case cases[] = {
        {{5, 7, 20, 100}, false}, {{5, 7, 100, 20}, false}, {{5, 7, 21, 21}, true},
        {{0, 0, 3000, 3000}, true}, {{0, 0, 3000, 3001}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area.width * 10000 + c.area.height);
        EXPECT_EQ(qr_scan_qualifies(c.area), c.qualifies);
        QrPanelState panel;
        EXPECT_EQ(panel.follow_selection(c.area).has_value(), c.qualifies);
    }

    QrPanelState panel;
    const auto first = panel.follow_selection(image::PixelRect{10, 10, 200, 100});
    ASSERT_TRUE(first);
    // The same selection again starts nothing; a changed one makes the first scan stale.
    EXPECT_FALSE(panel.follow_selection(image::PixelRect{10, 10, 200, 100}));
    const auto second = panel.follow_selection(image::PixelRect{10, 10, 201, 100});
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_FALSE(panel.apply_scan(*first, {{"old", 1, 1}}));
    EXPECT_FALSE(panel.apply_scan(*second, {}));
    EXPECT_TRUE(panel.apply_scan(*second, {{"new", 30, 40}}));
    EXPECT_EQ(panel.items(), (std::vector<QrPanelItem>{{"new", 30, 40}}));
    // A selection too small for a scan clears the result, once.
    EXPECT_FALSE(panel.follow_selection(image::PixelRect{10, 10, 15, 100}));
    EXPECT_TRUE(panel.items().empty());
    EXPECT_FALSE(panel.scanned_area());
    const auto generation = panel.scan_generation();
    EXPECT_FALSE(panel.follow_selection(std::nullopt));
    EXPECT_EQ(panel.scan_generation(), generation);
}

TEST(QrPanel, HoverOpensAndTheDelayedCloseWaitsForThePointerToStayAway) {
    auto panel = panel_with({"a", "b"});
    EXPECT_FALSE(panel.hover({Kind::Button, 1}, true));
    EXPECT_EQ(panel.open_popup(), 1u);
    const auto left = panel.hover({Kind::Button, 1}, false);
    ASSERT_TRUE(left);
    // The pointer reached the card before the delay ran out: the card stays.
    EXPECT_FALSE(panel.hover({Kind::Popup, 0}, true));
    EXPECT_FALSE(panel.close_if_idle(*left));
    EXPECT_EQ(panel.open_popup(), 1u);
    const auto away = panel.hover({Kind::Popup, 0}, false);
    ASSERT_TRUE(away);
    EXPECT_FALSE(panel.close_if_idle(*away - 1));  // an older delay
    EXPECT_TRUE(panel.close_if_idle(*away));
    EXPECT_FALSE(panel.open_popup());

    // Copy, then hover another code: the marker clears.
    panel.hover({Kind::Button, 0}, true);
    panel.mark_copied(0);
    panel.hover({Kind::Button, 1}, true);
    EXPECT_FALSE(panel.copied_marker());
    EXPECT_EQ(panel.open_popup(), 1u);
}

TEST(QrPanel, PressesAndClicksPinCloseAndKeepThePopup) {
    auto panel = panel_with({"a", "https://example.org", "c"});
    EXPECT_FALSE(panel.click_button(0, 1, false));
    EXPECT_EQ(panel.open_popup(), 0u);
    EXPECT_TRUE(panel.pinned());
    // A press on a row: dismissed, then restored by the card's own press.
    EXPECT_TRUE(panel.dismiss());
    panel.restore();
    EXPECT_EQ(panel.open_popup(), 0u);
    EXPECT_TRUE(panel.pinned());
    // A press on the same code's button closes the pinned card and the click keeps it closed.
    panel.dismiss();
    EXPECT_FALSE(panel.click_button(0, 1, false));
    EXPECT_FALSE(panel.open_popup());
    EXPECT_FALSE(panel.pinned());
    // A click on another code's button pins that card.
    panel.dismiss();
    EXPECT_FALSE(panel.click_button(2, 1, false));
    EXPECT_EQ(panel.open_popup(), 2u);
    // A press anywhere else closes it.
    EXPECT_TRUE(panel.dismiss());
    EXPECT_FALSE(panel.open_popup());
    EXPECT_FALSE(panel.dismiss());
    EXPECT_FALSE(panel.last_dismissed());
    // A double click opens a link, and only pins a plain text.
    EXPECT_TRUE(panel.click_button(1, 2, true));
    EXPECT_FALSE(panel.click_button(2, 2, false));
    EXPECT_EQ(panel.open_popup(), 2u);
    EXPECT_TRUE(panel.pinned());
    // Escape clears the flags and closes the card once.
    panel.mark_copied(2);
    EXPECT_TRUE(panel.escape());
    EXPECT_FALSE(panel.escape());
    EXPECT_FALSE(panel.copied_marker());
    EXPECT_FALSE(panel.pinned());
    // One link open at a time.
    EXPECT_TRUE(panel.begin_link_open());
    EXPECT_FALSE(panel.begin_link_open());
    panel.end_link_open();
    EXPECT_TRUE(panel.begin_link_open());
}

TEST(QrPopupContent, RowsTitleAndPreviewFollowTheText) {
    const auto link = qr_popup_content({"https://example.org/x", 0, 0}, 3, std::nullopt);
    EXPECT_EQ(link.title.en, "QR code · link");
    ASSERT_EQ(link.rows.size(), 3u);
    EXPECT_EQ(link.rows[0].label.en, "Copy link");
    EXPECT_EQ(link.rows[1].id, "qr-open");
    EXPECT_EQ(link.rows[1].label.zh, "在浏览器中打开");
    EXPECT_EQ(link.rows[2].label.en, "Show in result panel");
    EXPECT_FLOAT_EQ(link.height, 18 * 1 + 134);

    const auto copied = qr_popup_content({"two\nlines", 0, 0}, 3, 3u);
    EXPECT_EQ(copied.title.zh, "二维码 · 文本");
    ASSERT_EQ(copied.rows.size(), 2u);
    EXPECT_EQ(copied.rows[0].label.en, "Copied ✓");
    EXPECT_TRUE(copied.rows[0].marked);
    EXPECT_EQ(copied.rows[1].id, "qr-show-text");
    EXPECT_FLOAT_EQ(copied.height, 18 * 2 + 104);

    // 301 characters of three bytes each: the preview keeps 300, and four lines at most.
    std::string long_text;
    for (int i = 0; i < 301; ++i) long_text += "码";
    const auto preview = qr_popup_content({long_text, 0, 0}, 0, std::nullopt);
    EXPECT_EQ(preview.preview.size(), 900u);
    EXPECT_EQ(preview.rows[0].label.en, "Copy text");
    EXPECT_FLOAT_EQ(preview.height, 18 * 4 + 104);
    // 30 characters on one line: 1 + 30 / 24 = 2 lines.
    EXPECT_FLOAT_EQ(qr_popup_content({std::string(30, 'q'), 0, 0}, 0, std::nullopt).height, 18 * 2 + 104);
    EXPECT_FLOAT_EQ(qr_popup_content({"", 0, 0}, 0, std::nullopt).height, 18 * 1 + 104);
}

// A 300 × 220 screen of warm grey holding the QR code of `text` with its corner at (40, 30).
struct QrCapture {
    explicit QrCapture(const std::string& text) {
        auto screen = testing::solid_screen(300, 220, {231, 228, 220, 255});
        auto code = barcode::generate_qr_image(text, 4, {32'000'000, 65'535}, {});
        if (!code) {
            ADD_FAILURE() << code.error().message().en;
        } else {
            code_size = {code->width, code->height};
            for (std::uint32_t y = 0; y < code->height; ++y) {
                std::copy_n(code->pixels.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * code->width * 4), code->width * 4,
                            screen->pixels.begin() + static_cast<std::ptrdiff_t>((std::size_t{y + 30} * 300 + 40) * 4));
            }
        }
        CaptureViewInput input;
        input.source.canvas = {0, 0, 300, 220};
        input.source.images = {{screen, {0, 0, 300, 220}}};
        input.screens = {{0, 0, 300, 220}};
        input.initial_area = PixelRect{12, 6, 280, 210};
        input.settings = settings::default_settings({});
        view.emplace(new_capture_view(std::move(input)));
        view->session.set_activated(true);
        view->session.hold(testing::held_session(folder.path()));
        worker.install(*view);
    }
    void run_queued() {
        auto queued = std::move(worker.queued);
        worker.queued.clear();
        for (auto& job : queued) job.receipt(*view, host, job.work());
    }

    ::brivanta::testing::TempDataDir folder;
    std::optional<CaptureView> view;
    testing::RecordingHost host;
    testing::QueuedWorker worker;
    std::pair<std::uint32_t, std::uint32_t> code_size{};
};

TEST(QrPanelInView, TheSelectionsCodeGetsItsButtonAtItsCentreAndCopiesExactly) {
    const std::string text = "扫码：Größe ½ https://例子.测试";
    QrCapture capture(text);
    auto& view = *capture.view;
    const auto generation = follow_qr_selection(view);
    ASSERT_TRUE(generation);
    EXPECT_EQ(view.qr_panel.scanned_area(), (PixelRect{12, 6, 280, 210}));
    decode_qr_selection(view, *generation);
    capture.run_queued();
    ASSERT_EQ(view.qr_panel.items().size(), 1u);
    const auto& item = view.qr_panel.items()[0];
    EXPECT_EQ(item.text, text);
    // The code's centre on the canvas: its corner plus half its size (quiet zone on every side).
    EXPECT_NEAR(item.x, 40 + capture.code_size.first / 2.0, 3.0);
    EXPECT_NEAR(item.y, 30 + capture.code_size.second / 2.0, 3.0);

    copy_qr_text(view, capture.host, 0);
    EXPECT_EQ(capture.host.copied_text, text);
    EXPECT_EQ(view.qr_panel.copied_marker(), 0u);
    EXPECT_EQ(view.output.status_message(), settings::pick_ui_text("已复制二维码内容", "QR content copied"));

    // Shown in the result panel: the card closes and the text panel holds the code's text.
    click_qr_button(view, capture.host, 0, 1);
    show_qr_text_in_result_panel(view, capture.host, 0);
    EXPECT_FALSE(view.qr_panel.open_popup());
    ASSERT_TRUE(view.recognised.ocr());
    EXPECT_EQ(view.recognised.ocr()->shown.result->text, text);
}

TEST(QrPanelInView, AScanOvertakenBySelectionChangeStoresNothingAndEscapeClosesTheCard) {
    QrCapture capture("https://example.org/q?x=1");
    auto& view = *capture.view;
    const auto first = follow_qr_selection(view);
    ASSERT_TRUE(first);
    decode_qr_selection(view, *first);
    set_selection(view, PixelRect{12, 6, 281, 210});
    ASSERT_TRUE(follow_qr_selection(view));
    capture.run_queued();
    EXPECT_TRUE(view.qr_panel.items().empty());

    // The command reads the selection at once and opens the one code's card.
    scan_qr_now(view);
    EXPECT_TRUE(view.jobs.recognising());
    capture.run_queued();
    EXPECT_FALSE(view.jobs.recognising());
    ASSERT_EQ(view.qr_panel.items().size(), 1u);
    EXPECT_EQ(view.qr_panel.open_popup(), 0u);
    ui::KeyDownEvent escape;
    escape.key = "escape";
    EXPECT_TRUE(capture_view_key_down(view, escape, capture.host).consumed);
    EXPECT_FALSE(view.qr_panel.open_popup());
    EXPECT_FALSE(view.session.closing());
}

TEST(QrPanelInView, TheCommandSaysWhenTheSelectionHoldsNoCode) {
    QrCapture capture("unused");
    set_selection(*capture.view, PixelRect{200, 150, 90, 60});
    scan_qr_now(*capture.view);
    capture.run_queued();
    EXPECT_TRUE(capture.view->qr_panel.items().empty());
    EXPECT_EQ(capture.view->output.status_message(), "未识别到二维码，请扩大选区并保留二维码周围空白");
}

}  // namespace
}  // namespace brivanta::capture_view
