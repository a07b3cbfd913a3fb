/*
 * Takes recognised text through translation against a local chat server, both as annotations laid
 * on the image and as text in the recognition panel. A key press queues a recognition, the test
 * hands in the found lines through its receipt, and the translation job then waits until the
 * background is run. That order lets a test look at the view, or change it, while a job is
 * pending. The service comes from a settings file in the capture's own folder, so it must be
 * written before the key is pressed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "annotation/document.hpp"
#include "annotation/history.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/translation/capture_image_translate.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "inline_background.hpp"
#include "recognition_worker_fixture.hpp"
#include "support/offscreen_qt.hpp"
#include "translate/chat_server.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::HeldCapture;
using testing::QueuedWorker;

using testing::InlineBackground;

// Two recognised lines of the whole canvas: a date and an English sentence.
RecognitionFound date_and_sentence() {
    RecognitionFound found;
    const auto line = [&](std::string text, float top) {
        ocr::OcrLine l;
        l.text = std::move(text);
        // Corners run clockwise from the top left. Each line is 88 wide and 14 high, so tops of 2
        // and 22 give rows 2 to 16 and 22 to 36, which do not touch and both fit the canvas height
        // of 40.
        l.quad = ocr::OcrQuad{{{2, top}, {90, top}, {90, top + 14}, {2, top + 14}}};
        found.result.lines.push_back(l);
    };
    line("2024-05-01", 2);
    line("Hello world", 22);
    // Repeats the two lines by hand; change it together with them.
    found.result.text = "2024-05-01\nHello world";
    return found;
}

// Each test gets a fresh capture, queue and background, but the cases looped over inside one test
// share them.
class CaptureImageTranslation : public ::testing::Test {
protected:
    // Translations become text annotations, whose boxes are measured with the text engine, so Qt
    // must be up before the first test.
    static void SetUpTestSuite() { ::brivanta::testing::start_offscreen_qt(); }

    void SetUp() override {
        recognitions.install(capture.view);
        background.install(capture.view);
        // Both places are the one folder where use_service writes its file, which does not exist
        // yet at this point.
        capture.view.switches.store_settings_in(settings::SettingsPlaces{capture.folder.path(), capture.folder.path()});
    }

    void use_service(const std::string& endpoint) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a command reads it, and a second call replaces the first profile. The endpoint goes into
        // the JSON unescaped and must hold no quotes or backslashes. The language is set to zh
        // because the expected messages are Chinese.
        std::ofstream(capture.folder.path() / "settings.json")
            << R"({"service_profiles":[{"id":"mine","endpoint":")" << endpoint
            << R"(","model":"m"}],"translate_profile":"mine","translate_target":"zh","language":"zh"})";
    }

    std::vector<annotation::AnnotationObject> annotations() { return annotation::document_objects(capture.view.editing.editor().document); }

    HeldCapture capture{PixelRect{0, 0, 100, 40}};
    QueuedWorker recognitions;
    InlineBackground background;
};

TEST_F(CaptureImageTranslation, WithoutAResultItRecognisesFirstThenLaysTheTranslationOverItsSource) {
    translate::ChatServer server;
    use_service(server.endpoint("whole"));
    capture_view_key_down(capture.view, ui::KeyDownEvent{"y", "", {}, false}, capture.host);
    // Only a recognition is waiting so far; the translation needs its lines first.
    ASSERT_EQ(recognitions.queued.size(), 1u);
    recognitions.queued[0].receipt(capture.view, capture.host, date_and_sentence());
    background.run(capture.view, capture.host);

    // The date is left alone; the sentence comes back as one text annotation over its line.
    const auto objects = annotations();
    ASSERT_EQ(objects.size(), 1u) << capture.view.output.status_message();
    EXPECT_EQ(objects[0].tool, annotation::Tool::Text);
    EXPECT_EQ(objects[0].text, "HELLO WORLD");
    // The line starts at (2, 22) and the text box 3 further out on both axes: 2 - 3 = -1 and 22 -
    // 3 = 19. A negative position is therefore expected here.
    EXPECT_EQ(objects[0].points[0], (annotation::Point{-1, 19}));
    EXPECT_TRUE(objects[0].style.text.background);
    // (The short line may overflow its box: the summary may go on with that.)
    EXPECT_TRUE(capture.view.output.status_message().starts_with("已翻译 1 段，Ctrl+Z 撤销，双击译文可修改；跳过 1 段"))
        << capture.view.output.status_message();
    // The result is present while the job runs, as the closing test below relies on, and is gone
    // once the translation has been laid.
    EXPECT_FALSE((capture.view.recognised.ocr() != nullptr));
    EXPECT_TRUE(capture.view.image_translation.last_local_complete());
    EXPECT_EQ(server.log().size(), 1u);

    // Again over the same text: the kept translation, without a request.
    EXPECT_TRUE(capture.view.editing.apply(annotation::document_undo));
    // One undo step takes the whole translation away.
    EXPECT_TRUE(annotations().empty());
    capture_view_key_down(capture.view, ui::KeyDownEvent{"y", "", {}, false}, capture.host);
    // The queue was not cleared, so the new recognition is the second entry. The pixels are
    // recognised again; only the translation is kept.
    ASSERT_EQ(recognitions.queued.size(), 2u);
    recognitions.queued[1].receipt(capture.view, capture.host, date_and_sentence());
    background.run(capture.view, capture.host);
    ASSERT_EQ(annotations().size(), 1u);
    EXPECT_EQ(server.log().size(), 1u);
}

TEST_F(CaptureImageTranslation, RefusalsSayWhyAndAFailedBlockIsReported) {
    struct Case {
        const char* name;
        std::string scenario;  // empty: the chosen profile has no endpoint
        const char* status;
    };
    const Case cases[] = {
        {"no service", "", "翻译服务未配置；请在 设置 ▸ 翻译 中填写接口地址"},
        {"the service refuses", "status-500", "图片翻译失败："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        translate::ChatServer server;
        use_service(c.scenario.empty() ? "" : server.endpoint(c.scenario));
        // Drops the previous case's entries, whose receipts would otherwise be called again below.
        recognitions.queued.clear();
        capture_view_key_down(capture.view, ui::KeyDownEvent{"y", "", {}, false}, capture.host);
        // A loop rather than an index, since a refused command may queue no recognition at all.
        for (auto& queued : recognitions.queued) queued.receipt(capture.view, capture.host, date_and_sentence());
        background.run(capture.view, capture.host);
        // Compares only the start, because the reason for a failure may follow it.
        EXPECT_TRUE(capture.view.output.status_message().starts_with(c.status)) << capture.view.output.status_message();
        EXPECT_TRUE(annotations().empty());
        EXPECT_FALSE(capture.view.image_translation.running());
    }
}

TEST_F(CaptureImageTranslation, AMovedSelectionDiscardsTheJob) {
    translate::ChatServer server;
    use_service(server.endpoint("whole"));
    capture_view_key_down(capture.view, ui::KeyDownEvent{"y", "", {}, false}, capture.host);
    recognitions.queued[0].receipt(capture.view, capture.host, date_and_sentence());
    ASSERT_TRUE(capture.view.image_translation.running());
    // A second command meanwhile starts nothing.
    start_capture_image_translation(capture.view, capture.host);
    EXPECT_EQ(capture.view.output.status_message(), "正在翻译图片…");
    // The job was started for an area of 100 by 40 and is run only after the area has become 60 by
    // 30, so its translation no longer fits the selection.
    set_selection(capture.view, PixelRect{0, 0, 60, 30});
    background.run(capture.view, capture.host);
    EXPECT_EQ(capture.view.output.status_message(), "截图范围已改变，已放弃本次图片翻译");
    EXPECT_TRUE(annotations().empty());
}

TEST_F(CaptureImageTranslation, ClosingTheResultCancelsTheRunningJob) {
    translate::ChatServer server;
    use_service(server.endpoint("whole"));
    capture_view_key_down(capture.view, ui::KeyDownEvent{"y", "", {}, false}, capture.host);
    recognitions.queued[0].receipt(capture.view, capture.host, date_and_sentence());
    ASSERT_TRUE(capture.view.image_translation.running());
    ASSERT_TRUE(capture.view.recognised.ocr() != nullptr);
    run_ocr_layer_command(capture.view, static_cast<std::uint8_t>(OcrTextCommand::ClosePanel), capture.host);
    // Checked before the background runs: closing the panel ends the job at once.
    EXPECT_FALSE(capture.view.image_translation.running());
    EXPECT_EQ(capture.view.output.status_message(), "已取消图片翻译");
    // Running the cancelled job late must neither add an annotation nor replace the message.
    background.run(capture.view, capture.host);
    EXPECT_TRUE(annotations().empty());
    EXPECT_EQ(capture.view.output.status_message(), "已取消图片翻译");
}

TEST_F(CaptureImageTranslation, ThePanelTranslatesItsParagraphsIntoTheTranslationTab) {
    struct Case {
        const char* name;
        const char* scenario;
        PanelTranslationStatus status;
        const char* text;  // the translation, or the start of the failure
    };
    // The date and the sentence count as separate paragraphs, so a blank line joins them although
    // the recognised text had a single line break. The refused case has an empty text, which any
    // string starts with; its real check is that the text is not empty.
    const Case cases[] = {
        {"streamed", "stream", PanelTranslationStatus::done, "2024-05-01\n\nHELLO WORLD"},
        {"refused", "status-401", PanelTranslationStatus::failed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        translate::ChatServer server;
        use_service(server.endpoint(c.scenario));
        recognitions.queued.clear();
        // R only recognises, so the result stays open in its panel and the translation has to be
        // asked for there.
        capture_view_key_down(capture.view, ui::KeyDownEvent{"r", "", {}, false}, capture.host);
        ASSERT_EQ(recognitions.queued.size(), 1u);
        recognitions.queued[0].receipt(capture.view, capture.host, date_and_sentence());
        ASSERT_TRUE((capture.view.recognised.ocr() != nullptr));
        run_ocr_layer_command(capture.view, static_cast<std::uint64_t>(OcrTextCommand::Translate), capture.host);
        // The tab changes as soon as the command is given, while the translation is still pending.
        EXPECT_EQ(capture.view.recognised.ocr()->panel.view(), OcrPanelView::Translation);
        const auto* pending = current_panel_translation(capture.view);
        ASSERT_TRUE(pending);
        EXPECT_EQ(pending->status, PanelTranslationStatus::pending);
        background.run(capture.view, capture.host);
        // Looked up again, as the pointer taken before the run may no longer be the current entry.
        const auto* done = current_panel_translation(capture.view);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->status, c.status);
        EXPECT_TRUE(done->text.starts_with(c.text)) << done->text;
        EXPECT_FALSE(done->text.empty());
        // Text gathered while streaming must not remain beside the final text, nor after a
        // failure.
        EXPECT_TRUE(done->partial.empty());
    }
}

}  // namespace
}  // namespace brivanta::capture_view
