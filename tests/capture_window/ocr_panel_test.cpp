#include <gtest/gtest.h>

#include <vector>

#include "capture_view/recognition/capture_ocr_filter.hpp"
#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/recognition_worker_fixture.hpp"
#include "capture_view/view_fixture.hpp"
#include "capture_window/ocr_panel.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "support/offscreen_qt.hpp"

// The result panel's place on an 800 × 600 screen for a selection at each edge: always inside the
// screen and clear of the selection and of the toolbar below it.
namespace brivanta::capture_window {
namespace {

capture_view::CaptureView view_with_result(image::PixelRect area) {
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 800, 600};
    input.source.images.push_back({std::make_shared<image::BgraImage>(), {0, 0, 800, 600}});
    input.screens = {{0, 0, 800, 600}};
    input.initial_area = area;
    auto view = capture_view::new_capture_view(std::move(input));
    ocr::OcrResult result;
    result.text = "text";
    result.lines = {ocr::OcrLine{"text", ocr::OcrBox{0, 0, 40, 10}, std::nullopt, false, {}}};
    capture_view::install_capture_ocr_result(view, std::move(result), false);
    return view;
}

bool overlaps(const core::RectF& a, const core::RectF& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(OcrPanelBounds, StaysInsideTheScreenAndClearOfTheSelectionAtEveryEdge) {
    struct Case {
        const char* name;
        image::PixelRect area;
        canvas::PanelSide side;
    } cases[] = {
        {"left edge", {0, 200, 200, 150}, canvas::PanelSide::right},
        {"right edge", {600, 200, 200, 150}, canvas::PanelSide::left},
        {"top edge", {230, 0, 200, 120}, canvas::PanelSide::right},
        {"bottom edge", {230, 480, 200, 120}, canvas::PanelSide::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = view_with_result(c.area);
        const core::RectF selection{static_cast<float>(c.area.x), static_cast<float>(c.area.y),
                                    static_cast<float>(c.area.width), static_cast<float>(c.area.height)};
        // The toolbar under the selection, or over it at the bottom edge.
        const float bar_y = c.area.y + c.area.height + 8 + 40 <= 600 ? selection.y + selection.height + 8 : selection.y - 48;
        const std::vector<core::RectF> bars = {{selection.x, bar_y, 200, 40}};
        const auto placed = ocr_panel_bounds(view, bars);
        ASSERT_TRUE(placed);
        const auto& r = placed->rect;
        EXPECT_EQ(placed->side, c.side);
        EXPECT_GE(r.x, 8);
        EXPECT_GE(r.y, 8);
        EXPECT_LE(r.x + r.width, 792);
        EXPECT_LE(r.y + r.height, 592);
        EXPECT_EQ(r.width, kOcrPanelWidth);
        EXPECT_FALSE(overlaps(r, selection));
        EXPECT_FALSE(overlaps(r, bars.front()));
    }
}

TEST(OcrPanelBounds, NoPanelWithoutAResult) {
    auto view = view_with_result({100, 100, 100, 100});
    capture_view::close_capture_ocr_result(view);
    EXPECT_FALSE(ocr_panel_bounds(view, {}));
}


// The line rows of the panel's body and the texts in them, in order.
std::vector<std::string> body_rows(const ui::Element& element, bool inside = false) {
    std::vector<std::string> rows;
    inside = inside || element.id == "ocr-panel-body";
    if (inside && element.id && element.id->starts_with("ocr-panel-line-")) rows.push_back(*element.id);
    if (inside && !element.text.empty()) rows.push_back(element.text);
    for (const auto& child : element.children) {
        auto more = body_rows(child, inside);
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

TEST(OcrPanelLines, LinesTheFilterLeftOutAreNotListedAndTheOthersKeepTheirNumbers) {
    brivanta::testing::start_offscreen_qt();
    auto view = capture_view::testing::pattern_view(image::PixelRect{10, 5, 60, 30});
    ocr::OcrResult result;
    result.text = "top\nmid\nend";
    for (std::uint32_t i = 0; i < 3; ++i) {
        result.lines.push_back(ocr::OcrLine{result.text.substr(i * 4, 3), ocr::OcrBox{0, 1 + 10 * i, 30, 8}, std::nullopt, false, {}});
    }
    capture_view::install_capture_ocr_result(view, std::move(result), false);
    ASSERT_TRUE(view.recognised.ocr());
    capture_view::set_layer_selection(*view.recognised.ocr(), {4, 7});
    ASSERT_TRUE(capture_view::exclude_selected_ocr_lines(view));
    view.recognised.ocr()->panel.set_view(capture_view::OcrPanelView::Lines);
    OcrPanelEvents events;
    events.run = [](const capture_view::OcrPanelAction&) {};
    events.press = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseDownEvent&) {};
    events.click = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseUpEvent&) {};
    const auto panel = render_capture_ocr_panel(view, {100, 0, kOcrPanelWidth, kOcrPanelMinHeight}, theme::palette_for(true), events);
    ASSERT_TRUE(panel);
    EXPECT_EQ(body_rows(*panel), (std::vector<std::string>{"ocr-panel-line-0", "1", "top", "ocr-panel-line-2", "3", "end"}));
}

// The label of the element with `id`, searched depth first.
std::optional<std::string> label_of(const ui::Element& element, const char* id) {
    if (element.id == id) {
        for (const auto& child : element.children) {
            if (!child.text.empty()) return child.text;
        }
        return std::nullopt;
    }
    for (const auto& child : element.children) {
        if (auto found = label_of(child, id)) return found;
    }
    return std::nullopt;
}

TEST(OcrPanelMenu, RecognizeAgainSaysItRunsWhileTheRecognitionIsPending) {
    brivanta::testing::start_offscreen_qt();
    auto view = capture_view::testing::pattern_view(image::PixelRect{10, 5, 60, 30});
    capture_view::testing::QueuedWorker worker;
    worker.install(view);
    capture_view::testing::RecordingHost host;
    capture_view::install_capture_ocr_result(view, capture_view::testing::found_text({"first"}).result, false);
    OcrPanelEvents events;
    events.run = [](const capture_view::OcrPanelAction&) {};
    events.press = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseDownEvent&) {};
    events.click = [](const std::string&, const capture_view::OcrPanelAction&, const ui::MouseUpEvent&) {};
    const auto retry_label = [&] {
        view.recognised.ocr()->panel.set_menu_open(true);
        const auto panel = render_capture_ocr_panel(view, {100, 0, kOcrPanelWidth, kOcrPanelMinHeight}, theme::palette_for(true), events);
        return panel ? label_of(*panel, "ocr-menu-retry") : std::nullopt;
    };
    const auto idle = ocr_panel_text("重新识别全部", "Recognize again");
    const auto running = ocr_panel_text("正在重新识别…", "Recognizing again…");
    EXPECT_EQ(retry_label(), idle);

    // The menu's own entry starts it; the result ends it.
    ASSERT_TRUE(capture_view::apply_ocr_panel_action(view, capture_view::OcrPanelRecognize{false}, host));
    ASSERT_EQ(worker.queued.size(), 1u);
    EXPECT_EQ(retry_label(), running);
    worker.queued[0].receipt(view, host, capture_view::testing::found_text({"second"}));
    ASSERT_TRUE(view.recognised.ocr());
    EXPECT_EQ(view.recognised.ocr()->shown.result->text, "second");
    EXPECT_EQ(retry_label(), idle);

    // A cancel ends it too. A table is still offered while text is read again, not while a table is.
    ASSERT_TRUE(capture_view::apply_ocr_panel_action(view, capture_view::OcrPanelRecognize{false}, host));
    EXPECT_EQ(retry_label(), running);
    EXPECT_TRUE(capture_view::can_offer_table_recognition(view));
    capture_view::cancel_capture_recognition(view, "test");
    EXPECT_EQ(retry_label(), idle);
    ASSERT_TRUE(capture_view::apply_ocr_panel_action(view, capture_view::OcrPanelRecognize{true}, host));
    EXPECT_EQ(retry_label(), running);
    EXPECT_FALSE(capture_view::can_offer_table_recognition(view));
}

}  // namespace
}  // namespace brivanta::capture_window
