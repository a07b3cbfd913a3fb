#include <gtest/gtest.h>

#include <vector>

#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_window/ocr_panel.hpp"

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

}  // namespace
}  // namespace brivanta::capture_window
