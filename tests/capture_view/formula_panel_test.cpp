#include <gtest/gtest.h>

#include <fstream>

#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/formula_panel/formula_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "formula/formula_layout.hpp"
#include "formula/reply_server.hpp"
#include "markdown/export/page_image.hpp"
#include "support/offscreen_qt.hpp"
#include "recognition_worker_fixture.hpp"
#include "settings/ui_language.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::HeldCapture;
using testing::QueuedWorker;

constexpr char kFencedReply[] =
    R"({"choices":[{"message":{"content":"```latex\n\\frac{a^2}{b}\n```"},"finish_reason":"stop"}]})";

// A stand-in for the window's typesetter: runs queue with their delay, and a test hands each its
// output on the "UI thread" when it chooses; a run whose task the panel dropped is not run.
struct QueuedTypesetter {
    struct Run {
        int delay_ms = 0;
        std::shared_ptr<bool> alive;
        std::function<FormulaTypesetOutput()> work;
        FormulaTypesetReceipt receipt;
    };
    std::vector<Run> runs;

    void install(CaptureView& view) {
        view.formula.typesetter = [this](int delay_ms, std::function<FormulaTypesetOutput()> work, FormulaTypesetReceipt receipt) {
            auto alive = std::make_shared<bool>(true);
            runs.push_back({delay_ms, alive, std::move(work), std::move(receipt)});
            return ui::Task(alive);
        };
    }
    // Runs the live runs; the number run.
    std::size_t run_all(CaptureView& view, CaptureHost& host) {
        auto queued = std::move(runs);
        runs.clear();
        std::size_t ran = 0;
        for (auto& run : queued) {
            if (!*run.alive) continue;
            run.receipt(view, host, run.work());
            ++ran;
        }
        return ran;
    }
};

class CaptureFormulaPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }  // formulas are typeset in Qt's fonts

    void SetUp() override {
        settings::resolve_ui_language(settings::UiLanguage::english);
        worker.install(capture.view);
        typesetter.install(capture.view);
        capture.view.switches.store_settings_in(settings::SettingsPlaces{capture.folder.path(), capture.folder.path()});
    }
    // The other capture-view cases read the Chinese texts a fresh process speaks.
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    void use_formula_service(const std::string& endpoint) {
        std::ofstream(capture.folder.path() / "settings.json")
            << R"({"service_profiles":[{"id":"vision","endpoint":")" << endpoint
            << R"(","model":"m"}],"formula_profile":"vision","language":"en"})";
    }
    // The flyout's "Recognize formula" row.
    void choose_formula() {
        dispatch_capture_action(capture.view, {CaptureActionKind::RecognizeMenu, 3}, capture.host);
    }
    void run_queued() {
        auto queued = std::move(worker.queued);
        worker.queued.clear();
        for (auto& job : queued) job.receipt(capture.view, capture.host, job.work());
    }
    const FormulaPanelState& panel() { return *capture.view.formula.panel(); }

    // The source typed into the field, as the field reports an edit.
    void edit_source(const std::string& text, toolbar::TextFieldEvent event = toolbar::TextFieldEvent::Changed) {
        capture.view.formula.panel()->source_field()->model().set_text(text);
        refresh_formula_preview(capture.view, capture.host, event);
    }
    void recognise(const std::string& reply) {
        formula::ReplyServer server("application/json", reply);
        use_formula_service(server.endpoint());
        choose_formula();
        run_queued();
    }

    HeldCapture capture{PixelRect{4, 6, 50, 30}};
    QueuedWorker worker;
    QueuedTypesetter typesetter;
};

TEST_F(CaptureFormulaPanel, TheServicesSourceLandsInThePanelAfterAOneTimeNoticeAndCopies) {
    formula::ReplyServer server("application/json", kFencedReply);
    use_formula_service(server.endpoint());
    choose_formula();
    ASSERT_TRUE(capture.view.formula.panel());
    EXPECT_TRUE(panel().recognising());
    EXPECT_EQ(panel().status().en, "Recognizing selection… Esc cancels");
    // The first upload tells where the picture goes.
    ASSERT_EQ(capture.host.toasts.size(), 1u);
    EXPECT_NE(capture.host.toasts[0].first.find(server.endpoint()), std::string::npos) << capture.host.toasts[0].first;
    // Nothing can be copied or edited while the service works.
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Source);
    EXPECT_FALSE(capture.host.copied_text);
    EXPECT_FALSE(panel().source_enabled());

    run_queued();
    EXPECT_FALSE(panel().recognising());
    EXPECT_TRUE(panel().source_enabled());
    EXPECT_EQ(panel().source(), "\\frac{a^2}{b}");
    EXPECT_FALSE(panel().status_is_error());
    EXPECT_EQ(server.bodies().size(), 1u);
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Source);
    EXPECT_EQ(capture.host.copied_text, "\\frac{a^2}{b}");
    EXPECT_EQ(panel().status().en, "Copied");

    // Retry sends again, without a second notice.
    start_formula_recognition(capture.view, capture.host);
    run_queued();
    EXPECT_EQ(server.bodies().size(), 2u);
    EXPECT_EQ(capture.host.toasts.size(), 1u);
}

TEST_F(CaptureFormulaPanel, WithoutAResidentTheNoticeShowsOnTheStatusLine) {
    formula::ReplyServer server("application/json", kFencedReply);
    use_formula_service(server.endpoint());
    capture.host.resident_takes_toasts = false;
    choose_formula();
    EXPECT_NE(capture.view.output.status_message().find("sends a picture of the selected area to " + server.endpoint()),
              std::string::npos)
        << capture.view.output.status_message();
    run_queued();
    EXPECT_EQ(panel().source(), "\\frac{a^2}{b}");
}

TEST_F(CaptureFormulaPanel, WithoutAServiceOrWithAFailureTheStatusSaysSoInTheAlertColour) {
    use_formula_service("");
    choose_formula();
    ASSERT_TRUE(capture.view.formula.panel());
    EXPECT_FALSE(panel().recognising());
    EXPECT_TRUE(worker.queued.empty());
    EXPECT_TRUE(panel().status_is_error());
    EXPECT_EQ(panel().status().zh, "公式识别已关闭；请在 设置 ▸ 翻译 中选择服务");
    EXPECT_TRUE(capture.host.toasts.empty());

    formula::ReplyServer refusing("application/json", "not json");
    use_formula_service(refusing.endpoint());
    start_formula_recognition(capture.view, capture.host);
    run_queued();
    EXPECT_TRUE(panel().status_is_error());
    EXPECT_EQ(panel().status().en, "The formula service returned invalid data");
    EXPECT_TRUE(panel().source().empty());
}

TEST_F(CaptureFormulaPanel, AChangedSelectionOrEscapeDropsTheResult) {
    formula::ReplyServer server("application/json", kFencedReply);
    use_formula_service(server.endpoint());
    choose_formula();
    set_selection(capture.view, PixelRect{4, 6, 51, 30});
    EXPECT_TRUE(close_stale_formula_panel(capture.view));
    run_queued();
    EXPECT_FALSE(capture.view.formula.panel());

    set_selection(capture.view, PixelRect{4, 6, 50, 30});
    choose_formula();
    ui::KeyDownEvent escape;
    escape.key = "escape";
    EXPECT_TRUE(capture_view_key_down(capture.view, escape, capture.host).consumed);
    EXPECT_FALSE(capture.view.formula.panel());
    run_queued();
    EXPECT_FALSE(capture.view.formula.panel());
    EXPECT_FALSE(capture.view.session.closing());
}

TEST_F(CaptureFormulaPanel, TheTextResultAndTheFormulaPanelTakeEachOthersPlace) {
    formula::ReplyServer server("application/json", kFencedReply);
    use_formula_service(server.endpoint());
    install_capture_ocr_result(capture.view, testing::found_text({"recognised"}).result, false);
    choose_formula();
    EXPECT_FALSE(capture.view.recognised.ocr());
    run_queued();
    ASSERT_TRUE(capture.view.formula.panel());
    // A text recognition started meanwhile closes the panel.
    dispatch_capture_action(capture.view, {CaptureActionKind::RecognizeText}, capture.host);
    EXPECT_TRUE(capture.view.jobs.recognising());
    EXPECT_FALSE(capture.view.formula.panel());
}

// The received formula is typeset locally after a pause; its LaTeX and its picture (the light
// look at 26 pixels to the em, whatever the window's theme) then copy.
TEST_F(CaptureFormulaPanel, TheSourceIsTypesetLocallyAndItsLatexAndPictureCopy) {
    capture.view.formula.dark = true;
    recognise(kFencedReply);
    EXPECT_EQ(panel().status().en, "Typesetting locally…");
    ASSERT_EQ(typesetter.runs.size(), 1u);
    EXPECT_EQ(typesetter.runs[0].delay_ms, 150);
    EXPECT_FALSE(panel().preview());
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Latex);
    EXPECT_FALSE(capture.host.copied_text);

    EXPECT_EQ(typesetter.run_all(capture.view, capture.host), 1u);
    ASSERT_TRUE(panel().preview());
    EXPECT_TRUE(panel().preview()->preview.dark);
    ASSERT_EQ(panel().preview()->images.size(), 1u);
    EXPECT_FALSE(panel().preview()->images[0].second.is_empty());
    EXPECT_FALSE(panel().status_is_error());
    EXPECT_EQ(panel().status().en, "Edits stay local; check formulas before copying");
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Latex);
    EXPECT_EQ(capture.host.copied_text, "\\frac{a^2}{b}");
    EXPECT_EQ(panel().status().en, "Copied");

    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Image);
    ASSERT_TRUE(capture.host.copied);
    const auto expected = formula::typeset_formula("\\frac{a^2}{b}", false, 26);
    ASSERT_TRUE(expected);
    const auto& copied = *capture.host.copied;
    EXPECT_EQ(copied.width, expected->width);
    EXPECT_EQ(copied.height, expected->height);
    EXPECT_EQ(copied.pixels, expected->pixels);
}

// Every edit drops the preview at once and typesets again after the pause; of a burst, only the
// newest run is applied.
TEST_F(CaptureFormulaPanel, EditsTypesetAgainAndOnlyTheNewestRunApplies) {
    recognise(kFencedReply);
    typesetter.run_all(capture.view, capture.host);
    ASSERT_TRUE(panel().preview());
    edit_source("x^");
    EXPECT_FALSE(panel().preview());
    EXPECT_FALSE(panel().latex());
    EXPECT_FALSE(panel().image());
    edit_source("x^3");
    ASSERT_EQ(typesetter.runs.size(), 2u);
    EXPECT_FALSE(*typesetter.runs[0].alive);
    // An output of a replaced run that arrives anyway is dropped by its generation.
    auto stale = std::move(typesetter.runs[0]);
    typesetter.runs.erase(typesetter.runs.begin());
    stale.receipt(capture.view, capture.host, stale.work());
    EXPECT_FALSE(panel().preview());
    EXPECT_EQ(typesetter.run_all(capture.view, capture.host), 1u);
    ASSERT_TRUE(panel().preview());
    EXPECT_EQ(panel().preview()->preview.source, "x^3");
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Latex);
    EXPECT_EQ(capture.host.copied_text, "x^3");
}

// A reply's note stays in the status line and keeps the LaTeX and the picture from being copied
// until an edit makes the source differ; Ctrl+Enter alone typesets again and keeps it.
TEST_F(CaptureFormulaPanel, AReviewNoteHoldsTheCopiesUntilTheSourceIsEdited) {
    recognise(R"({"choices":[{"message":{"content":"x^2"},"finish_reason":"length"}]})");
    ASSERT_TRUE(panel().review());
    const auto note = panel().review()->second.en;
    typesetter.run_all(capture.view, capture.host);
    EXPECT_TRUE(panel().status_is_error());
    EXPECT_EQ(panel().status().en, note);
    ASSERT_TRUE(panel().latex());
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Latex);
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Image);
    EXPECT_FALSE(capture.host.copied_text);
    EXPECT_FALSE(capture.host.copied);

    edit_source("x^2", toolbar::TextFieldEvent::Submit);
    typesetter.run_all(capture.view, capture.host);
    EXPECT_TRUE(panel().review());
    edit_source("x^2 + 1");
    typesetter.run_all(capture.view, capture.host);
    EXPECT_FALSE(panel().review());
    EXPECT_FALSE(panel().status_is_error());
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Latex);
    EXPECT_EQ(capture.host.copied_text, "x^2 + 1");
}

// An empty reply leaves the field empty and shows its note in the alert colour, with no run.
TEST_F(CaptureFormulaPanel, AnEmptyReplyShowsItsNoteAndTypesetsNothing) {
    recognise(R"({"choices":[{"message":{"content":""},"finish_reason":"stop"}]})");
    EXPECT_TRUE(panel().source().empty());
    EXPECT_TRUE(typesetter.runs.empty());
    EXPECT_FALSE(panel().preview());
    EXPECT_TRUE(panel().status_is_error());
    EXPECT_EQ(panel().status().zh, "未识别到内容，请检查选区后重试");
}

// A formula that cannot be typeset shows why and offers no copies of its output; a Markdown text
// around formulas is previewed with its formula typeset, and its LaTeX copies.
TEST_F(CaptureFormulaPanel, WhatCannotBeTypesetSaysWhyAndMarkdownIsPreviewed) {
    recognise(kFencedReply);
    typesetter.run_all(capture.view, capture.host);
    edit_source("\\frac{a}");
    typesetter.run_all(capture.view, capture.host);
    ASSERT_TRUE(panel().preview());
    EXPECT_TRUE(panel().preview()->images.empty());
    EXPECT_TRUE(panel().status_is_error());
    EXPECT_EQ(panel().status().en, "This formula syntax cannot be rendered; edit the LaTeX and retry");
    EXPECT_FALSE(panel().image());

    edit_source("The area is $\\pi r^2$ here.\n\n$$\\frac{1}{2}$$");
    typesetter.run_all(capture.view, capture.host);
    ASSERT_TRUE(panel().preview());
    const auto& blocks = panel().preview()->preview.blocks;
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].kind, markdown::PreviewBlock::Kind::MathBlock);
    EXPECT_EQ(panel().preview()->images.size(), 2u);
    EXPECT_FALSE(panel().status_is_error());
    EXPECT_EQ(panel().latex(), "\\pi r^2\n\n\\frac{1}{2}");
    copy_formula_output(capture.view, capture.host, FormulaCopyKind::Latex);
    EXPECT_EQ(capture.host.copied_text, "\\pi r^2\n\n\\frac{1}{2}");
    // Its picture is the whole text as a Markdown page.
    const auto document = markdown::parse_markdown_document(panel().source(), true);
    ASSERT_TRUE(document);
    const auto page = markdown::render_markdown_image(*document, 720, 26);
    ASSERT_TRUE(page) << page.error().message().en;
    ASSERT_TRUE(panel().image());
    EXPECT_EQ(panel().image()->width, 720u);
    EXPECT_EQ(panel().image()->pixels, page->pixels);
}

// The preview follows the window's theme, but not while a recognition runs.
TEST_F(CaptureFormulaPanel, AThemeChangeTypesetsTheShownSourceAgain) {
    recognise(kFencedReply);
    typesetter.run_all(capture.view, capture.host);
    ASSERT_TRUE(panel().preview());
    EXPECT_FALSE(panel().preview()->preview.dark);
    follow_formula_theme(capture.view, capture.host, false);
    EXPECT_TRUE(typesetter.runs.empty());
    follow_formula_theme(capture.view, capture.host, true);
    ASSERT_EQ(typesetter.runs.size(), 1u);
    typesetter.run_all(capture.view, capture.host);
    EXPECT_TRUE(panel().preview()->preview.dark);

    start_formula_recognition(capture.view, capture.host);
    follow_formula_theme(capture.view, capture.host, false);
    EXPECT_TRUE(typesetter.runs.empty());
}

}  // namespace
}  // namespace brivanta::capture_view
