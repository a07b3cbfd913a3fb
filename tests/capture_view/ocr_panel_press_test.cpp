/*
 * Plays a press and a release on the result panel's controls and checks when the pressed action
 * comes back to be run. Recording a press keeps the control, the action and the state it was armed
 * in; resolving the release compares them with what holds by then and uses the press up. Each case
 * starts from a new view with a one-line result, since a changed selection or panel view would
 * carry over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "capture_view/editor_setup.hpp"
#include "capture_view/recognition/ocr_panel_press.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "view_fixture.hpp"

// A panel control acts only on the release of the press it took, while nothing it was armed in
// changed.
namespace brivanta::capture_view {
namespace {

ocr::OcrResult one_line() {
    ocr::OcrResult result;
    result.text = "ab";
    ocr::OcrLine line;
    line.text = "ab";
    line.box = ocr::OcrBox{0, 0, 20, 10};
    result.lines = {line};
    return result;
}

TEST(OcrPanelPress, TheReleaseRunsThePressedActionOnlyWhileNothingChanged) {
    const OcrPanelAction copy = OcrPanelCommand{0, true};
    // The release is one pixel to the right of the press, so a small movement within the control
    // doesn't cancel the click.
    const ui::MouseDownEvent down{ui::MouseButton::left, {5, 5}, {}, 1, 0};
    const ui::MouseUpEvent up{ui::MouseButton::left, {6, 5}, {}, 1, 0};
    struct Case {
        const char* name;
        // Runs after the press is recorded and before the release is resolved, to change the view
        // under an armed press.
        std::function<void(CaptureView&)> between;
        std::string released_on;
        ui::MouseUpEvent release;
        bool active;
        bool runs;
    } cases[] = {
        {"the same control", [](CaptureView&) {}, "ocr-panel-copy", up, true, true},
        {"released on another control", [](CaptureView&) {}, "ocr-panel-close", up, true, false},
        {"Shift held at the release", [](CaptureView&) {}, "ocr-panel-copy",
         {ui::MouseButton::left, {6, 5}, {.shift = true}, 1, 0}, true, false},
        {"the window lost the activation", [](CaptureView&) {}, "ocr-panel-copy", up, false, false},
        {"the selection changed", [](CaptureView& v) { set_layer_selection(*v.recognised.ocr(), {0, 1}); }, "ocr-panel-copy", up, true,
         false},
        {"the view changed", [](CaptureView& v) { v.recognised.ocr()->panel.set_view(OcrPanelView::Lines); }, "ocr-panel-copy", up,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
        install_capture_ocr_result(view, one_line(), false);
        auto press = record_ocr_panel_press(view, "ocr-panel-copy", copy, down, true);
        ASSERT_TRUE(press);
        c.between(view);
        // Takes the press by reference and empties it even when the click is refused, so a second
        // release can't run the action.
        const auto run = resolve_ocr_panel_click(view, press, c.released_on, copy, c.release, c.active);
        EXPECT_EQ(run.has_value(), c.runs);
        if (run) {
            EXPECT_EQ(*run, copy);
        }
        // The press is used up either way.
        EXPECT_FALSE(press);
    }
}

TEST(OcrPanelPress, NoPressIsKeptWhileTheLayerTakesNoInputOrForAnotherButton) {
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    install_capture_ocr_result(view, one_line(), false);
    const OcrPanelAction close = OcrPanelCommand{7, false};
    EXPECT_FALSE(record_ocr_panel_press(view, "ocr-panel-close", close, {ui::MouseButton::right, {}, {}, 1, 0}, true));
    // Set only after the right-button check, so that each refusal has a single cause: first the
    // button, then the Rectangle tool, under which even a left press isn't kept.
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Rectangle);
    EXPECT_FALSE(record_ocr_panel_press(view, "ocr-panel-close", close, {ui::MouseButton::left, {}, {}, 1, 0}, true));
}

}  // namespace
}  // namespace brivanta::capture_view
