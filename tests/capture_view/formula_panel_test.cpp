#include <gtest/gtest.h>

#include <fstream>

#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/formula_panel/formula_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "formula/reply_server.hpp"
#include "recognition_worker_fixture.hpp"
#include "settings/ui_language.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::HeldCapture;
using testing::QueuedWorker;

constexpr char kFencedReply[] =
    R"({"choices":[{"message":{"content":"```latex\n\\frac{a^2}{b}\n```"},"finish_reason":"stop"}]})";

class CaptureFormulaPanel : public ::testing::Test {
protected:
    void SetUp() override {
        settings::resolve_ui_language(settings::UiLanguage::english);
        worker.install(capture.view);
        capture.view.switches.store_settings_in(settings::SettingsPlaces{capture.folder.path(), capture.folder.path()});
    }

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

    HeldCapture capture{PixelRect{4, 6, 50, 30}};
    QueuedWorker worker;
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
    // Nothing can be copied while the service works.
    copy_formula_source(capture.view, capture.host);
    EXPECT_FALSE(capture.host.copied_text);

    run_queued();
    EXPECT_FALSE(panel().recognising());
    EXPECT_EQ(panel().source(), "\\frac{a^2}{b}");
    EXPECT_FALSE(panel().status_is_error());
    EXPECT_EQ(server.bodies().size(), 1u);
    copy_formula_source(capture.view, capture.host);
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

}  // namespace
}  // namespace brivanta::capture_view
