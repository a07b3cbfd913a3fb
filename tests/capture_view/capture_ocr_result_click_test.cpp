/*
 * Checks the path of a mouse click on a button of the recognition result view.
 * result_click_context takes a snapshot of the open editor, begin_result_press stores it with the
 * button and the point, and resolve_result_click compares it with the view at the release and
 * gives a record only when nothing relevant differs. run_result_button carries out a button's
 * action and is tested here without the mouse. A press needs an installed result and an open
 * editor first, and each test builds its own view and host.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture_view/editor_setup.hpp"
#include "capture_view/recognition/capture_ocr_result_click.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "view_fixture.hpp"

// A button of the result view acts only on the release of its own press, while the result, the
// editor's text and the view are what the press saw.
namespace brivanta::capture_view {
namespace {

// The text is the two lines joined by a newline, so "ab" is bytes 0 … 2 and "cd" 3 … 5. The lines
// have boxes but no quadrilaterals and there are no words, as these tests act on the text alone.
ocr::OcrResult two_lines() {
    ocr::OcrResult result;
    result.text = "ab\ncd";
    result.lines = {ocr::OcrLine{"ab", ocr::OcrBox{0, 0, 20, 10}, std::nullopt, false, {}},
                    ocr::OcrLine{"cd", ocr::OcrBox{0, 12, 20, 10}, std::nullopt, false, {}}};
    return result;
}

// The first flag is the window's activation and the second the keyboard focus in the capture view;
// the cases that clear one of them each expect a refusal.
constexpr ResultPointerFacts kSettled{true, true, false, false};

TEST(CaptureOcrResultClick, NoContextWhileTheEditorIsClosed) {
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    testing::RecordingHost host;
    install_capture_ocr_result(view, two_lines(), false);
    EXPECT_FALSE(result_click_context(view));
    ASSERT_TRUE(open_full_text_editor(view, host));
    const auto context = result_click_context(view);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->text, "ab\ncd");
    ASSERT_TRUE(close_full_text_editor(view));
    EXPECT_FALSE(result_click_context(view));
}

TEST(CaptureOcrResultClick, AReleaseActsOnlyWhereAndOnWhatItsPressWasMade) {
    struct Case {
        const char* name;
        std::function<void(CaptureView&)> between;
        std::string released_on;
        ui::Point at;
        ResultPointerFacts facts;
        // Only the first case runs; each of the others changes one thing from it, so a failure
        // points to a single rule. The release at x 110 is 10 away from the press at x 100 but
        // still inside the pressed rectangle, x 90 … 150, so it is the distance that refuses it.
        bool runs;
    } cases[] = {
        {"the same button", [](CaptureView&) {}, "ocr-copy", {101, 50}, kSettled, true},
        {"moved onto ocr-close", [](CaptureView&) {}, "ocr-close", {101, 50}, kSettled, false},
        {"dragged away and back past the threshold", [](CaptureView&) {}, "ocr-copy", {110, 50}, kSettled, false},
        {"the window lost the activation", [](CaptureView&) {}, "ocr-copy", {101, 50}, {false, true, false, false}, false},
        {"the keyboard left the capture view", [](CaptureView&) {}, "ocr-copy", {101, 50}, {true, false, false, false}, false},
        {"the view zoomed", [](CaptureView& v) { v.session.set_scale_factor(1.5F); }, "ocr-copy", {101, 50}, kSettled, false},
        {"the text was edited", [](CaptureView& v) { v.recognised.ocr()->full_text.field()->model().insert_text("e"); },
         "ocr-copy", {101, 50}, kSettled, false},
        {"the editor's selection moved", [](CaptureView& v) { v.recognised.ocr()->full_text.field()->model().select_range(0, 2); },
         "ocr-copy", {101, 50}, kSettled, false},
        {"the drawing changed",
         [](CaptureView& v) { testing::set_document_revision(v.editing, 99); }, "ocr-copy", {101, 50}, kSettled, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, as the zoom, the edited text or the changed revision would
        // otherwise carry over into the next.
        auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
        testing::RecordingHost host;
        install_capture_ocr_result(view, two_lines(), false);
        ASSERT_TRUE(open_full_text_editor(view, host));
        // Taken before the change in between, so the press holds the old state and the release has
        // something to differ from.
        const auto drawn = result_click_context(view);
        ASSERT_TRUE(drawn);
        ASSERT_TRUE(begin_result_press(view, *drawn, ResultButtonKind::Copy, "ocr-copy", {90, 40, 60, 28}, {100, 50}, 3, kSettled));
        c.between(view);
        const auto record = resolve_result_click(view, c.released_on, c.at, c.facts);
        EXPECT_EQ(record.has_value(), c.runs);
        // Taken either way.
        EXPECT_FALSE(view.recognised.ocr()->result_click.pressed());
    }
}

TEST(CaptureOcrResultClick, APressIsRefusedWhileTheViewIsNotSettledOrNotAsDrawn) {
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    testing::RecordingHost host;
    install_capture_ocr_result(view, two_lines(), false);
    ASSERT_TRUE(open_full_text_editor(view, host));
    auto drawn = *result_click_context(view);
    // Another window holding the mouse capture at the press.
    EXPECT_FALSE(begin_result_press(view, drawn, ResultButtonKind::Copy, "ocr-copy", {}, {}, 0, {true, true, true, true}));
    // A frame drawn for another text.
    auto stale = drawn;
    stale.text = "ab";
    EXPECT_FALSE(begin_result_press(view, stale, ResultButtonKind::Copy, "ocr-copy", {}, {}, 0, kSettled));
    EXPECT_TRUE(begin_result_press(view, drawn, ResultButtonKind::Copy, "ocr-copy", {}, {}, 0, kSettled));
    // A stale listener's token cancels nothing; the press's own does.
    const auto token = view.recognised.ocr()->result_click.pressed()->lease;
    // A new token differs from the lease this press holds, so the press stays pending.
    cancel_result_click(view, new_result_token());
    EXPECT_TRUE(view.recognised.ocr()->result_click.pressed());
    cancel_result_click(view, token);
    EXPECT_FALSE(view.recognised.ocr()->result_click.pressed());
}

TEST(CaptureOcrResultClick, EachKindActsOnlyInTheEditorStateItWasMadeFor) {
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    testing::RecordingHost host;
    install_capture_ocr_result(view, two_lines(), false);
    // "Edit full text" pressed twice quickly: the second press carries the code of the first.
    EXPECT_TRUE(run_result_button(view, ResultButtonKind::OpenEditor, host));
    EXPECT_FALSE(run_result_button(view, ResultButtonKind::OpenEditor, host));
    auto& model = view.recognised.ocr()->full_text.field()->model();
    // An empty selection at the end makes the insertion append, so "ab\ncd" becomes "ab\ncd
    // fixed".
    model.select_range(model.text().size(), model.text().size());
    model.insert_text(" fixed");
    // Copy takes the edited text; collapsing keeps it for "Copy all".
    ASSERT_TRUE(run_result_button(view, ResultButtonKind::Copy, host));
    EXPECT_EQ(host.copied_text, "ab\ncd fixed");
    EXPECT_TRUE(run_result_button(view, ResultButtonKind::CloseEditor, host));
    EXPECT_FALSE(run_result_button(view, ResultButtonKind::CloseEditor, host));
    EXPECT_EQ(view.recognised.ocr()->full_text.edited_text(), "ab\ncd fixed");
    EXPECT_EQ(view.recognised.ocr()->shown.result->text, "ab\ncd");
    // Opened again, the editor starts from the kept text; "Back to capture" leaves the result.
    ASSERT_TRUE(run_result_button(view, ResultButtonKind::OpenEditor, host));
    // The model is fetched again here, because the reference above was taken from the editor
    // before it was collapsed.
    EXPECT_EQ(view.recognised.ocr()->full_text.field()->model().text(), "ab\ncd fixed");
    EXPECT_TRUE(run_result_button(view, ResultButtonKind::Close, host));
    // Close drops the whole recognition, whereas CloseEditor above left the result and its edited
    // text in place.
    EXPECT_FALSE(view.recognised.ocr());
}

}  // namespace
}  // namespace brivanta::capture_view
