#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/editor/editor.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object.hpp"
#include "annotation/tool_styles.hpp"
#include "capture_view/recognition/capture_ocr_candidate_input.hpp"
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

// The candidate "abcd efg" as the popup paints it: two lines 20 points high in a text area of
// 80 × 20 at (100, 200), so one line is hidden; "abcd " (bytes 0 … 5) 10 points a byte except "b"
// (30), "efg" (5 … 8) 10 a byte.
class CaptureOcrCandidateInput : public CaptureOcrLocalRetry {
public:
    void SetUp() override {
        CaptureOcrLocalRetry::SetUp();
        ASSERT_TRUE(retry_second_line());
        deliver(0, found_text({"abcd efg"}));
        ASSERT_TRUE(retry().candidate());
        request = retry().candidate()->request.get();
        paint();
    }
    static ui::VisualLine line(std::size_t start, std::vector<float> widths, float top) {
        ui::VisualLine l{start, start + widths.size(), top, 20, {{start, 0}}};
        float x = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) l.stops.push_back({start + i + 1, x += widths[i]});
        return l;
    }
    // The paint step at the candidate's scroll; true when it asks for the next frame.
    bool paint() {
        CandidateLayout layout{{{line(0, {10, 30, 10, 10, 10}, 0), line(5, {10, 10, 10}, 20)}, 80, 40},
                               {100, 200, 80, 20}, -retry().candidate()->scroll, 40, 1, screen.window};
        return record_candidate_layout(view(), request, layout, host());
    }
    // The window holds the pointer for a left button that is down.
    void hold(bool held) {
        host().pointer_held = held;
        host().buttons.primary = held;
    }
    const LineCandidate& candidate() { return *retry().candidate(); }
    std::tuple<std::size_t, std::size_t, bool> selection() { return {candidate().start, candidate().end, candidate().reversed}; }

    const void* request = nullptr;
    CandidateScreen screen{{800, 600}, 1};
    CandidateClock::time_point t0{};
};

TEST_F(CaptureOcrCandidateInput, ADragSelectsFromThePressAndCtrlCCopiesOnlyThat) {
    hold(true);
    ASSERT_TRUE(press_candidate_text(view(), request, {125, 205}, screen, t0, host()));
    EXPECT_EQ(selection(), std::tuple(1u, 1u, false));
    EXPECT_TRUE(retry().focused());
    // Leftwards over "a", then back right past the press.
    ASSERT_TRUE(drag_candidate_text(view(), request, {101, 208}, screen, t0, host()));
    EXPECT_EQ(selection(), std::tuple(0u, 1u, true));
    ASSERT_TRUE(drag_candidate_text(view(), request, {158, 208}, screen, t0, host()));
    EXPECT_EQ(selection(), std::tuple(1u, 4u, false));
    // Copying is no copy while the drag still selects.
    copy_local_candidate(view(), host());
    EXPECT_FALSE(host().copied_text);
    ASSERT_TRUE(release_candidate_text(view(), request, {158, 208}, screen, t0, host()));
    hold(false);
    EXPECT_FALSE(candidate().selecting);
    EXPECT_FALSE(candidate_dragging(view(), request));
    EXPECT_TRUE(handle_local_candidate_key(view(), key("c", {.control = true}), host()));
    EXPECT_EQ(host().copied_text, "bcd");
    EXPECT_EQ(host().closed, 0);
}

TEST_F(CaptureOcrCandidateInput, APressAfterTheWindowChangedOrWithoutTheButtonIsIgnored) {
    struct Case {
        const char* what;
        CandidateScreen at;
        bool held;
        const void* request;
    } cases[] = {
        {"resized before the next paint", {{900, 600}, 1}, true, request},
        {"another scale", {{800, 600}, 2}, true, request},
        {"the pointer not held", {{800, 600}, 1}, false, request},
        {"another candidate's text", {{800, 600}, 1}, true, &screen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hold(c.held);
        EXPECT_FALSE(press_candidate_text(view(), c.request, {125, 205}, c.at, t0, host()));
        EXPECT_FALSE(candidate().selecting);
        EXPECT_EQ(selection(), std::tuple(0u, 0u, false));
    }
}

TEST_F(CaptureOcrCandidateInput, HeldBelowTheTextTheDragScrollsByTheTimeSinceItsLastStep) {
    using std::chrono::milliseconds;
    hold(true);
    ASSERT_TRUE(press_candidate_text(view(), request, {105, 205}, screen, t0, host()));
    ASSERT_TRUE(drag_candidate_text(view(), request, {150, 260}, screen, t0, host()));
    // Below the bottom edge scrolling would move the text, so the paint asks for a frame (once).
    ASSERT_TRUE(paint());
    EXPECT_FALSE(paint());
    // 20 ms at 720 points a second; the band is half the 20-point viewport, the pointer far past it.
    ASSERT_TRUE(candidate_frame_tick(view(), request, screen, t0 + milliseconds(20), host()));
    EXPECT_NEAR(candidate().scroll, 14.4F, 1e-4);
    EXPECT_FALSE(candidate().pointer.layout);
    // The next paint lays out at the new offset; a frame 200 ms late moves 50 ms' worth, up to the end.
    ASSERT_TRUE(paint());
    ASSERT_TRUE(candidate_frame_tick(view(), request, screen, t0 + milliseconds(220), host()));
    EXPECT_FLOAT_EQ(candidate().scroll, 20);
    // The selection followed the held point into the second line, up to its end.
    EXPECT_EQ(selection(), std::tuple(0u, 8u, false));
    // The frame after a scroll steps the drag again over the new layout; at the end nothing moves,
    // and no frame is asked for.
    ASSERT_TRUE(paint());
    EXPECT_FALSE(candidate_frame_tick(view(), request, screen, t0 + milliseconds(230), host()));
    EXPECT_FALSE(paint());
    // Released elsewhere (the button up, the window no longer holding the pointer): the next frame ends the drag.
    drag_candidate_text(view(), request, {105, 190}, screen, t0, host());
    EXPECT_TRUE(paint());
    hold(false);
    host().pointer_held = true;
    candidate_frame_tick(view(), request, screen, t0 + milliseconds(240), host());
    EXPECT_FALSE(candidate_dragging(view(), request));
    EXPECT_FLOAT_EQ(candidate().scroll, 20);
}

TEST_F(CaptureOcrCandidateInput, UpAndDownMoveByShownLineAndTheNextFrameRevealsTheCaret) {
    ASSERT_TRUE(apply_ocr_panel_action(view(), OcrPanelCandidate{OcrCandidateHit::FocusText, request}, host()));
    struct Case {
        std::string key;
        bool shift;
        std::tuple<std::size_t, std::size_t, bool> selection;
    } cases[] = {
        {"right", false, {1, 1, false}},  {"right", false, {2, 2, false}},  // x 40
        {"down", false, {8, 8, false}},   // "efg" ends at 30, nearest 40
        {"up", true, {2, 8, true}},       // back to x 40 on the first line, extending
        {"down", true, {8, 8, false}},
        {"up", false, {2, 2, false}},
        {"up", false, {0, 0, false}},     // from the first line: the start
        {"down", false, {8, 8, false}},   // still at the remembered x 40
        {"left", false, {7, 7, false}},   // a move across forgets it: x 20
        {"up", false, {1, 1, false}},     // "b" starts at 10, nearer 20 than its end
        {"down", false, {7, 7, false}},   // back at x 20
        {"down", false, {8, 8, false}},   // from the last line: the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(handle_local_candidate_key(view(), key(c.key, {.shift = c.shift}), host()));
        EXPECT_EQ(selection(), c.selection);
    }
    // The caret is on the hidden second line: the next frame scrolls it into view.
    EXPECT_TRUE(candidate().pointer.reveal_caret);
    ASSERT_TRUE(paint());
    ASSERT_TRUE(candidate_frame_tick(view(), request, screen, t0, host()));
    EXPECT_FLOAT_EQ(candidate().scroll, 20);
    EXPECT_FALSE(candidate().pointer.reveal_caret);
    // Held Up repeats (over the layout painted at the new offset); held Ctrl+C does not copy again.
    paint();
    EXPECT_TRUE(handle_local_candidate_key(view(), {"up", "", {}, true}, host()));
    EXPECT_EQ(selection(), std::tuple(1u, 1u, false));
    EXPECT_TRUE(handle_local_candidate_key(view(), {"c", "", {.control = true}, true}, host()));
    EXPECT_FALSE(host().copied_text);
}

TEST_F(CaptureOcrCandidateInput, TheWheelEndsTheSelectionGestureAndScrollsOnlyTheText) {
    hold(true);
    ASSERT_TRUE(press_candidate_text(view(), request, {125, 205}, screen, t0, host()));
    ASSERT_TRUE(candidate_text_wheel(view(), request, -12));
    EXPECT_FALSE(candidate().selecting);
    EXPECT_FALSE(candidate_dragging(view(), request));
    EXPECT_FALSE(candidate().pointer.layout);
    // Before the next paint the text still knows how far it scrolls: to the end (the overflow is
    // 20), then back up.
    EXPECT_FLOAT_EQ(candidate().scroll, 12);
    ASSERT_TRUE(candidate_text_wheel(view(), request, -40));
    EXPECT_FLOAT_EQ(candidate().scroll, 20);
    ASSERT_TRUE(candidate_text_wheel(view(), request, 15));
    EXPECT_FLOAT_EQ(candidate().scroll, 5);
    EXPECT_FALSE(candidate_text_wheel(view(), &screen, 10));
}

TEST_F(CaptureOcrCandidateInput, NoCommandActsWhileAPressElsewhereHoldsThePointer) {
    host().pointer_held = true;
    EXPECT_FALSE(local_retry_can_act(view(), host()));
    copy_local_candidate(view(), host());
    EXPECT_FALSE(host().copied_text);
    EXPECT_FALSE(retry_candidate_line(view(), host()));
    EXPECT_EQ(worker.queued.size(), 1u);
    host().pointer_held = false;
    EXPECT_TRUE(retry_candidate_line(view(), host()));
    EXPECT_EQ(worker.queued.size(), 2u);
}

TEST_F(CaptureOcrLocalRetry, AfterAFailureRetryReadsTheSameLineAgain) {
    ASSERT_TRUE(retry_second_line());
    deliver(0, std::unexpected(core::Error::internal("引擎不可用")));
    ASSERT_FALSE(retry().candidate());
    ASSERT_TRUE(apply_ocr_panel_action(view(), OcrPanelCandidate{OcrCandidateHit::Retry, nullptr}, host()));
    ASSERT_EQ(worker.queued.size(), 2u);
    EXPECT_EQ(retry().request()->plan.line, 1u);
    EXPECT_EQ(retry().status().en, "Retrying this line locally…");
    // Revoked, the line is forgotten: Retry has nothing to read.
    revoke_local_candidate(view());
    EXPECT_FALSE(retry_candidate_line(view(), host()));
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
