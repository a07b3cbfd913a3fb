#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object.hpp"
#include "annotation/tool_styles.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "recognition_worker_fixture.hpp"
#include "view_fixture.hpp"

// One line of a shown recognition read again over a hand-made result: the area is the whole
// 100 × 40 canvas; line 0 "ab cd" stands at (0, 2) 50 × 10, line 1 "efg" at (0, 22) 30 × 10,
// 10 px a byte, every word with its box and quadrilateral. The worker is a queue, so each test
// decides what the recognition of the line gives and when.
namespace brivanta::capture_view {
namespace {

using testing::found_text;
using testing::HeldCapture;
using testing::QueuedWorker;
using testing::RecordingHost;

ocr::OcrQuad quad_of(const ocr::OcrBox& b) {
    const float x0 = float(b.x), y0 = float(b.y), x1 = float(b.x + b.width), y1 = float(b.y + b.height);
    return {ocr::OcrPoint{x0, y0}, ocr::OcrPoint{x1, y0}, ocr::OcrPoint{x1, y1}, ocr::OcrPoint{x0, y1}};
}

ocr::OcrResult two_lines() {
    ocr::OcrResult result;
    const std::vector<std::string> texts{"ab cd", "efg"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::uint32_t y = 2 + 20 * static_cast<std::uint32_t>(i);
        std::vector<ocr::OcrBox> boxes;
        const auto& text = texts[i];
        for (std::size_t at = 0; at < text.size();) {
            const auto end = std::min(text.find(' ', at), text.size());
            const ocr::OcrBox box{10 * static_cast<std::uint32_t>(at), y, 10 * static_cast<std::uint32_t>(end - at), 10};
            result.words.push_back({text.substr(at, end - at), box, i, quad_of(box), false});
            result.boxes.push_back(box);
            boxes.push_back(box);
            at = end + 1;
        }
        const auto box = *ocr::union_boxes(boxes);
        result.lines.push_back({text, box, quad_of(box), false, nullptr});
    }
    result.text = ocr::join_line_texts(result.lines);
    return result;
}

ui::KeyDownEvent key(std::string name, ui::Modifiers m = {}) { return {std::move(name), "", m, false}; }

class CaptureOcrLocalRetry : public ::testing::Test {
public:
    void SetUp() override {
        worker.install(view());
        install_capture_ocr_result(view(), two_lines(), false);
        ASSERT_TRUE(view().recognised.ocr() && view().recognised.ocr()->shown.layer && view().recognised.ocr()->retry);
    }
    CaptureView& view() { return capture.view; }
    RecordingHost& host() { return capture.host; }
    const OcrLineRetry& retry() { return *view().recognised.ocr()->retry; }
    // Selects "efg" (bytes 6 … 9) and starts its retry.
    bool retry_second_line() {
        set_layer_selection(*view().recognised.ocr(), {6, 9});
        return start_local_line_retry(view(), 6, 9, host());
    }
    void deliver(std::size_t job, RecognitionOutcome outcome) {
        ASSERT_LT(job, worker.queued.size());
        worker.queued[job].receipt(view(), host(), std::move(outcome));
    }

    HeldCapture capture{PixelRect{0, 0, 100, 40}};
    QueuedWorker worker;
};

TEST_F(CaptureOcrLocalRetry, TheCandidateIsOfferedBesideTheResultWhichNeverChanges) {
    const std::string original = view().recognised.ocr()->shown.result->text;
    ASSERT_TRUE(retry_second_line());
    ASSERT_EQ(worker.queued.size(), 1u);
    // The line's box grown by the 4 px margin, cut at the image's left edge.
    ASSERT_TRUE(retry().request());
    EXPECT_EQ(retry().request()->plan.crop, (ocr::OcrBox{0, 18, 34, 18}));
    EXPECT_EQ(retry().request()->plan.line, 1u);
    EXPECT_TRUE(retry().shown());
    EXPECT_EQ(retry().title().zh, "第2行候选 · 不替换原文");
    EXPECT_EQ(retry().status().en, "Retrying this line locally…");
    EXPECT_TRUE(local_retry_running(view()));

    deliver(0, found_text({"efq"}));
    ASSERT_TRUE(retry().candidate());
    EXPECT_EQ(retry().candidate()->candidate_text, "efq");
    EXPECT_EQ(retry().status().en, "Select candidate, then Ctrl+C; original kept");
    EXPECT_FALSE(local_retry_running(view()));
    // The result, its text and the drawing stay as they were: nothing to undo.
    EXPECT_EQ(view().recognised.ocr()->shown.result->text, original);
    EXPECT_TRUE(view().editing.editor().document.entries.empty());
    EXPECT_TRUE(ocr_result_is_current(view()));

    // Without the keyboard the popup's keys are the layer's; with it Ctrl+C copies the whole
    // candidate, and after Ctrl+A and Shift+Left only "ef".
    EXPECT_FALSE(handle_local_candidate_key(view(), key("c", {.control = true}), host()));
    const void* shown = retry().candidate()->request.get();
    ASSERT_TRUE(apply_ocr_panel_action(view(), OcrPanelCandidate{OcrCandidateHit::FocusText, shown}, host()));
    EXPECT_TRUE(handle_local_candidate_key(view(), key("c", {.control = true}), host()));
    EXPECT_EQ(host().copied_text, "efq");
    EXPECT_EQ(retry().status().en, "Candidate copied; capture stays open");
    EXPECT_TRUE(handle_local_candidate_key(view(), key("a", {.control = true}), host()));
    EXPECT_TRUE(handle_local_candidate_key(view(), key("left", {.shift = true}), host()));
    EXPECT_TRUE(handle_local_candidate_key(view(), key("c", {.control = true}), host()));
    EXPECT_EQ(host().copied_text, "ef");
    EXPECT_EQ(host().closed, 0);

    // Escape discards: the popup goes, the session stays and the line can be read again at once.
    EXPECT_TRUE(handle_local_candidate_key(view(), key("escape"), host()));
    EXPECT_FALSE(retry().shown());
    EXPECT_FALSE(retry().candidate());
    EXPECT_TRUE(retry_second_line());
    EXPECT_EQ(worker.queued.size(), 2u);
    EXPECT_EQ(view().recognised.ocr()->shown.result->text, original);
}

TEST_F(CaptureOcrLocalRetry, AControlActsOnlyOnTheCandidateItWasShownWith) {
    ASSERT_TRUE(retry_second_line());
    deliver(0, found_text({"efq"}));
    const void* first = retry().candidate()->request.get();
    // Retry reads the same line again; its new candidate is another one.
    ASSERT_TRUE(apply_ocr_panel_action(view(), OcrPanelCandidate{OcrCandidateHit::Retry, first}, host()));
    ASSERT_EQ(worker.queued.size(), 2u);
    EXPECT_EQ(retry().request()->plan.start, 6u);
    EXPECT_EQ(retry().request()->plan.end, 9u);
    deliver(1, found_text({"efg"}));
    ASSERT_TRUE(retry().candidate());
    EXPECT_FALSE(apply_ocr_panel_action(view(), OcrPanelCandidate{OcrCandidateHit::Copy, first}, host()));
    EXPECT_FALSE(host().copied_text);
    EXPECT_TRUE(apply_ocr_panel_action(view(), OcrPanelCandidate{OcrCandidateHit::Copy, retry().candidate()->request.get()},
                                       host()));
    EXPECT_EQ(host().copied_text, "efg");
    // Discard needs no candidate of its own.
    EXPECT_TRUE(apply_ocr_panel_action(view(), OcrPanelCandidate{OcrCandidateHit::Discard, nullptr}, host()));
    EXPECT_FALSE(retry().shown());
}

TEST_F(CaptureOcrLocalRetry, LateOrOutdatedOutcomesNeverShow) {
    struct Case {
        const char* name;
        std::function<void(CaptureOcrLocalRetry&)> between;  // after the start, before the delivery
        bool session_kept;
    };
    const Case cases[] = {
        {"the window lost the activation",
         [](CaptureOcrLocalRetry& t) {
             t.host().focused = false;
             revoke_stale_local_candidate(t.view(), false);
             t.host().focused = true;
         },
         true},
        {"the drawing changed",
         [](CaptureOcrLocalRetry& t) {
             using annotation::Tool;
             auto object = annotation::new_annotation_object(Tool::Rectangle, {2, 2}, annotation::tool_default_style(Tool::Rectangle));
             annotation::annotation_push_point(object, {20, 20});
             t.view().editing.apply(annotation::editor_insert_object, object);
         },
         false},
        // Last: the recognition keeps running after it.
        {"a full recognition started", [](CaptureOcrLocalRetry& t) { start_recognition_job(t.view(), RecognitionKind::Text, {}); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        worker.queued.clear();
        install_capture_ocr_result(view(), two_lines(), false);
        ASSERT_TRUE(retry_second_line());
        c.between(*this);
        deliver(0, found_text({"late"}));
        ASSERT_TRUE(view().recognised.ocr());
        EXPECT_EQ(view().recognised.ocr()->retry.has_value(), c.session_kept);
        if (view().recognised.ocr()->retry) {
            EXPECT_FALSE(retry().candidate());
            EXPECT_FALSE(retry().shown());
        }
        view().editing.apply(annotation::editor_undo);
    }
}

TEST_F(CaptureOcrLocalRetry, OnlyTheLatestRetryIsShownAndAFailureKeepsThePopupWithItsReason) {
    ASSERT_TRUE(retry_second_line());
    ASSERT_TRUE(retry_second_line());
    ASSERT_EQ(worker.queued.size(), 2u);
    deliver(0, found_text({"first"}));
    EXPECT_FALSE(retry().candidate());
    EXPECT_EQ(retry().status().en, "Retrying this line locally…");
    deliver(1, std::unexpected(core::Error::internal("引擎不可用")));
    EXPECT_TRUE(retry().shown());
    EXPECT_FALSE(retry().candidate());
    EXPECT_EQ(retry().status().zh, "重识别失败：引擎不可用");
    EXPECT_EQ(view().recognised.ocr()->shown.result->text, "ab cd\nefg");
}

TEST_F(CaptureOcrLocalRetry, TheButtonIsOfferedForASelectionWithinOneLineOnly) {
    struct Case {
        ocr::TextLayerRange selection;
        bool offered;
    } cases[] = {{{0, 2}, true}, {{3, 5}, true}, {{6, 9}, true}, {{3, 8}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selection.start);
        set_layer_selection(*view().recognised.ocr(), c.selection);
        EXPECT_EQ(retry_line_target(*view().recognised.ocr()).has_value(), c.offered);
    }
    // Started anyway over two lines, the status line says why and nothing runs.
    set_layer_selection(*view().recognised.ocr(), {3, 8});
    EXPECT_FALSE(start_local_line_retry(view(), 3, 8, host()));
    EXPECT_TRUE(worker.queued.empty());
    EXPECT_FALSE(retry().shown());
    EXPECT_EQ(view().output.status_message(), "无法单独定位这一行，请只选同一行的文字");
}

TEST(CaptureOcrLocalRetrySession, AResultOverTheBudgetsGetsNoSession) {
    HeldCapture capture{PixelRect{0, 0, 100, 40}};
    auto result = two_lines();
    result.text.append(1'048'577, 'x');
    install_capture_ocr_result(capture.view, std::move(result), false);
    ASSERT_TRUE(capture.view.recognised.ocr());
    EXPECT_FALSE(capture.view.recognised.ocr()->retry);
    EXPECT_FALSE(start_local_line_retry(capture.view, 0, 2, capture.host));
}

}  // namespace
}  // namespace brivanta::capture_view
