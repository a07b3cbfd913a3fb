#include <gtest/gtest.h>

#include "core/environment.hpp"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_window/ocr_panel.hpp"
#include "capture_window_display_fixture.hpp"
#include "clipboard/clipboard_write.hpp"
#include "selftest/text_fixture.hpp"
#include "../ui/xdotool.hpp"

// Recognition in the capture window as a user meets it: known text on the frozen screen, text
// recognition chosen from the toolbar's recognition flyout, the result panel beside the area with
// its views, and a drag over two lines of the text layer that Ctrl+C copies exactly.
namespace brivanta::capture_window {
namespace {

using ui::testing::xdotool;

std::string at(float v) { return std::to_string(static_cast<int>(std::lround(v))); }

// The resident as the test sees it: it keeps the text of every copy handed to it.
class KeptTexts final : public clipboard::ResidentClipboard {
public:
    core::Result<bool> take_clipboard(std::span<const platform::ClipboardItem> items) override {
        for (const auto& item : items) {
            if (item.mime_type.starts_with("text/plain")) {
                texts.emplace_back(item.bytes.begin(), item.bytes.end());
                break;
            }
        }
        return true;
    }
    std::vector<std::string> texts;
};

class CaptureOcrPanelDisplay : public testing::CaptureWindowDisplayTest {
protected:
    // White screen with three lines of black text at (80, 120).
    static std::shared_ptr<image::BgraImage> text_canvas() {
        auto layer = std::make_shared<image::BgraImage>();
        layer->width = kWidth;
        layer->height = kHeight;
        layer->pixels.assign(std::size_t{kWidth} * kHeight * 4, 0xFF);
        auto text = selftest::render_text_fixture("Lumetra reads text\nSecond line 2048\nThird line ends here", 330,
                                                  170, 28, selftest::FixtureBackground::Opaque);
        EXPECT_TRUE(text);
        if (text) selftest::paste_image(*layer, *text, 80, 120);
        return layer;
    }

    core::RectF panel_rect() {
        const auto placement = ocr_panel_bounds(view(), root().bars().rectangles());
        EXPECT_TRUE(placement);
        return placement ? placement->rect : core::RectF{};
    }

    // Clicks the control as last painted (after a frame that paints it) and draws the frame after it.
    void click_control(ui::Window& window, std::string_view id) {
        draw_frame(window);
        const auto centre = root().ocr_panel_registry()->find(id);
        ASSERT_TRUE(centre) << id;
        xdotool({"mousemove", at(centre->x), at(centre->y), "click", "1"});
        spin(50);
        draw_frame(window);
    }

    // A point of a layer line: `t` along its middle (0 start, 1 end), in window points.
    core::PointF on_line(std::size_t line, float t) {
        const auto& q = view().recognised.ocr()->shown.layer->lines.at(line).quad;
        const auto& area = view().recognised.ocr()->shown.recognised_area;
        const float top_x = q[0].x + (q[1].x - q[0].x) * t, bottom_x = q[3].x + (q[2].x - q[3].x) * t;
        const float top_y = q[0].y + (q[1].y - q[0].y) * t, bottom_y = q[3].y + (q[2].y - q[3].y) * t;
        return {static_cast<float>(area.x) + (top_x + bottom_x) / 2, static_cast<float>(area.y) + (top_y + bottom_y) / 2};
    }
};

TEST_F(CaptureOcrPanelDisplay, RecognisedTextShowsThePanelAndADragOverTwoLinesCopiesThem) {
    KeptTexts resident;
    auto services = recognition_services(resident);
    std::vector<std::string> trace;
    services.ocr_click_trace = [&](std::string_view line) { trace.emplace_back(line); };
    const image::PixelRect area{60, 100, 360, 200};
    ui::Window& window = open_capture_window(text_canvas(), area, services);
    view().switches.set_key_hints_setting(false);
    draw_frame(window);
    draw_frame(window);

    // The recognition group's flyout opens under the pointer; its "recognise text" row starts it.
    choose_recognition_row(window, "recognize-text");
    // The result comes back through the window's own task, so frames keep being drawn meanwhile.
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return (view().recognised.ocr() != nullptr);
    }, 120'000)) << view().output.status_message();
    draw_frame(window);
    const auto& result = *view().recognised.ocr()->shown.result;
    ASSERT_EQ(result.lines.size(), 3u) << result.text;
    ASSERT_TRUE(view().recognised.ocr()->shown.layer);

    // The click trace follows the result until a frame after its paint was presented.
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return !trace.empty() && trace.back().starts_with("result_present");
    })) << ::testing::PrintToString(trace);
    ASSERT_EQ(trace.size(), 3u) << ::testing::PrintToString(trace);
    EXPECT_EQ(trace[0], "result_installed");
    EXPECT_TRUE(trace[1].starts_with("result_paint_observed serial=")) << trace[1];
    EXPECT_TRUE(trace[2].starts_with("result_present_upper_bound serial=")) << trace[2];

    // Beside the selection, not over it.
    const auto r = panel_rect();
    EXPECT_GE(r.x, static_cast<float>(area.x + area.width));
    const auto texts = texts_under(window, "ocr-panel");
    for (const char* expected : {"Text", "3 lines", "Paragraphs", "Lines", "Translation", "Copy all"}) {
        EXPECT_NE(std::ranges::find(texts, expected), texts.end()) << expected;
    }
    EXPECT_EQ(view().recognised.ocr()->panel.view(), capture_view::OcrPanelView::Paragraphs);

    // The three views, by their tabs.
    click_control(window, "ocr-view-lines");
    EXPECT_EQ(view().recognised.ocr()->panel.view(), capture_view::OcrPanelView::Lines);
    const auto lines = texts_under(window, "ocr-panel-body");
    EXPECT_NE(std::ranges::find(lines, result.lines[1].text), lines.end());
    EXPECT_NE(std::ranges::find(lines, "3"), lines.end());
    click_control(window, "ocr-view-translation");
    EXPECT_EQ(view().recognised.ocr()->panel.view(), capture_view::OcrPanelView::Translation);
    click_control(window, "ocr-view-paragraphs");
    EXPECT_EQ(view().recognised.ocr()->panel.view(), capture_view::OcrPanelView::Paragraphs);

    if (const char* shot = std::getenv("LUMETRA_OCR_PANEL_SHOT")) {
        // For looking at the panel by eye.
        xdotool({"mousemove", at(on_line(0, 0.3F).x), at(on_line(0, 0.3F).y)});
        spin(100);
        draw_frame(window);
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }

    // From the first line's start to the second line's end, then Ctrl+C.
    const auto from = on_line(0, 0.01F), to = on_line(1, 1.0F);
    xdotool({"mousemove", at(from.x), at(from.y), "mousedown", "1", "mousemove", at((from.x + to.x) / 2),
             at((from.y + to.y) / 2), "mousemove", at(to.x + 3), at(to.y), "mouseup", "1"});
    ASSERT_TRUE(wait_until([&] { return !capture_view::ocr_layer_dragging(view()); }));
    draw_frame(window);
    const auto selected = capture_view::selected_layer_text(*view().recognised.ocr());
    ASSERT_TRUE(selected);
    const std::string two_lines = result.lines[0].text + "\n" + result.lines[1].text;
    EXPECT_EQ(*selected, two_lines);
    xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(wait_until([&] { return !resident.texts.empty(); })) << view().output.status_message();
    EXPECT_EQ(resident.texts.back(), two_lines);
    EXPECT_EQ(view().output.status_message(), "Selected text copied; continue marking the image");
    // Ctrl+C keeps the capture open with its result.
    EXPECT_TRUE((view().recognised.ocr() != nullptr));
}

// One line read again: R recognises the area, a drag over the start of the second line selects
// part of it, the line's row in the Lines view offers the retry, and the candidate popup's Copy puts
// the line on the clipboard while the result stays as it was.
TEST_F(CaptureOcrPanelDisplay, TheRetriedLineIsOfferedAsACandidateAndCopiedWithoutChangingTheResult) {
    KeptTexts resident;
    ui::Window& window = open_capture_window(text_canvas(), image::PixelRect{60, 100, 360, 200}, recognition_services(resident));
    view().switches.set_key_hints_setting(false);
    draw_frame(window);
    draw_frame(window);
    ASSERT_TRUE(recognise_with_key(window));
    draw_frame(window);
    const std::string original = view().recognised.ocr()->shown.result->text;
    ASSERT_EQ(view().recognised.ocr()->shown.result->lines.size(), 3u) << original;
    ASSERT_TRUE(view().recognised.ocr()->retry);

    // A drag over the start of the second line selects part of it; its row offers the retry.
    click_control(window, "ocr-view-lines");
    const auto from = on_line(1, 0.02F), to = on_line(1, 0.45F);
    xdotool({"mousemove", at(from.x), at(from.y), "mousedown", "1", "mousemove", at((from.x + to.x) / 2), at(from.y),
             "mousemove", at(to.x), at(to.y), "mouseup", "1"});
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return !capture_view::ocr_layer_dragging(view()) && capture_view::retry_line_target(*view().recognised.ocr());
    })) << (view().recognised.ocr()->selection.range() ? view().recognised.ocr()->selection.range()->end : 0);
    click_control(window, "ocr-retry-line");
    ASSERT_TRUE(wait_until([&] { return view().recognised.ocr() && view().recognised.ocr()->retry && view().recognised.ocr()->retry->shown(); }))
        << view().output.status_message();
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return view().recognised.ocr() && view().recognised.ocr()->retry && view().recognised.ocr()->retry->candidate();
    }, 120'000)) << view().recognised.ocr()->retry->status().en;
    draw_frame(window);
    const auto popup = texts_under(window, "ocr-local-candidate");
    for (const char* expected : {"Line 2 candidate · keeps original", "Second line 2048",
                                 "Select candidate, then Ctrl+C; original kept", "Copy candidate", "Retry line", "Discard"}) {
        EXPECT_NE(std::ranges::find(popup, expected), popup.end()) << expected << ::testing::PrintToString(popup);
    }
    if (const char* shot = std::getenv("LUMETRA_OCR_RETRY_SHOT")) {
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }

    click_control(window, "ocr-local-copy");
    ASSERT_TRUE(wait_until([&] { return !resident.texts.empty(); })) << view().recognised.ocr()->retry->status().en;
    EXPECT_EQ(resident.texts.back(), "Second line 2048");
    EXPECT_EQ(view().recognised.ocr()->retry->status().en, "Candidate copied; capture stays open");
    // The capture stays open over the unchanged result, with nothing to undo.
    EXPECT_EQ(view().recognised.ocr()->shown.result->text, original);
    EXPECT_TRUE(view().editing.editor().document.entries.empty());

    // A drag over the candidate's first word selects it, and Ctrl+C copies only that; the wheel
    // over the text leaves the capture and its result as they were.
    const auto& candidate = *view().recognised.ocr()->retry->candidate();
    ASSERT_TRUE(candidate.pointer.layout);
    const auto layout = *candidate.pointer.layout;
    const auto& first = layout.visual_lines.lines.front();
    const auto word_end = std::ranges::find_if(first.stops, [&](const ui::CaretPlace& stop) {
        return stop.byte == candidate.candidate_text.find(' ');
    });
    ASSERT_NE(word_end, first.stops.end()) << candidate.candidate_text;
    const float y = layout.text_bounds.y + first.top + first.height / 2;
    const float x0 = layout.text_bounds.x + 1, x1 = layout.text_bounds.x + word_end->x;
    // Each step waits for the window to see it: the text reads the button's state from the server.
    for (const auto& step : std::vector<std::vector<std::string>>{{"mousemove", at(x0), at(y), "mousedown", "1"},
                                                                   {"mousemove", at((x0 + x1) / 2), at(y)},
                                                                   {"mousemove", at(x1), at(y)},
                                                                   {"mouseup", "1"}}) {
        xdotool(step);
        spin(50);
        draw_frame(window);
    }
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        const auto& c = *view().recognised.ocr()->retry->candidate();
        return !c.selecting && c.end > c.start;
    })) << view().recognised.ocr()->retry->candidate()->end << " at " << x0 << "," << y << " … " << x1 << " focused "
        << view().recognised.ocr()->retry->focused();
    const auto area = capture_view::selection_rect(view());
    xdotool({"mousemove", at(x1), at(y), "click", "5"});
    spin(50);
    draw_frame(window);
    EXPECT_EQ(capture_view::selection_rect(view()), area);
    xdotool({"key", "ctrl+c"});
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return resident.texts.size() == 2;
    })) << view().recognised.ocr()->retry->status().en;
    EXPECT_EQ(resident.texts.back(), candidate.candidate_text.substr(0, candidate.candidate_text.find(' ')));
    EXPECT_EQ(view().recognised.ocr()->shown.result->text, original);
    EXPECT_TRUE(view().recognised.ocr()->retry->shown());

    click_control(window, "ocr-local-discard");
    ASSERT_TRUE(wait_until([&] { return !view().recognised.ocr()->retry->shown(); }));
    draw_frame(window);
    EXPECT_TRUE(texts_under(window, "ocr-local-candidate").empty());
}

}  // namespace
}  // namespace brivanta::capture_window
