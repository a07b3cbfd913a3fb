/*
 * Checks the toolbar's texts and its element tree without drawing anything.
 */
#include <gtest/gtest.h>

#include "canvas/image_view_toolbar.hpp"

namespace brivanta::canvas {
namespace {

TEST(ImageViewToolbar, TitleAndZoomTexts) {
    EXPECT_EQ(image_view_title(std::filesystem::path("/home/u/Pictures/海边.png"), 1920, 1080),
              "海边.png · 1920 × 1080");
    EXPECT_EQ(image_view_title(std::nullopt, 640, 480), "图片 · 640 × 480");
    // The percentage is rounded, not cut off: 123.4 becomes 123 and 99.9 becomes 100.
    EXPECT_EQ(image_view_zoom_text(1.234f), "123% · 中键拖动 · Alt+滚轮缩放");
    EXPECT_EQ(image_view_zoom_text(0.999f), "100% · 中键拖动 · Alt+滚轮缩放");
}

TEST(ImageViewToolbar, ButtonsInOrderWithTheirIdsAndTheBarStopsPresses) {
    const auto bar = image_view_toolbar({.canvas_width = 10, .canvas_height = 20});
    ASSERT_EQ(bar.children.size(), 8u);  // title, six buttons, zoom
    const char* ids[] = {"image-open", "image-fit", "image-actual", "image-zoom-out", "image-zoom-in", "image-full"};
    // Child 0 is the title, so button i sits at i + 1.
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bar.children[i + 1].id, ids[i]);
        EXPECT_TRUE(bar.children[i + 1].click);
    }
    // Child 4 is image-zoom-out; its label is the minus sign U+2212, not the ASCII hyphen.
    EXPECT_EQ(bar.children[4].children[0].text, "\u2212");
    // Asserted, not just expected, because the next lines index the list.
    ASSERT_EQ(bar.listeners.size(), 2u);
    EXPECT_EQ(bar.listeners[0].type, ui::EventType::mouse_down);
    EXPECT_EQ(bar.listeners[1].type, ui::EventType::scroll_wheel);
}

}  // namespace
}  // namespace brivanta::canvas
