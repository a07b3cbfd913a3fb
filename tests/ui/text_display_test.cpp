#include <gtest/gtest.h>

#include <QPainter>

#include "display_fixture.hpp"
#include "ui/text.hpp"

namespace brivanta::ui {
namespace {

using TextDisplay = testing::UiDisplayTest;

TEST_F(TextDisplay, CjkAndEmojiMeasureWithRealWidths) {
    TextStyle style;
    style.family = "Microsoft YaHei UI";
    style.size = 20;
    const Size han = measure_text("你好世界", style, std::nullopt);
    // CJK ideographs are square: about one em each.
    EXPECT_NEAR(han.width, 80, 4);
    EXPECT_GT(han.height, 20);
    const Size emoji = measure_text("😀", style, std::nullopt);
    EXPECT_GT(emoji.width, 10);
    // Wrapping at a narrow width gives more lines, never wider than asked (one glyph excepted).
    const Size wrapped = measure_text("你好世界你好世界", style, 50);
    EXPECT_LE(wrapped.width, 50);
    EXPECT_GE(wrapped.height, 4 * line_height_of(style) - 0.5f);
}

TEST_F(TextDisplay, RepeatedMeasuresFollowEveryPartOfTheStyle) {
    // Measures are remembered between frames; each part of the style still gives its own answer.
    TextStyle style;
    style.size = 14;
    const Size first = measure_text("Line width 12", style, std::nullopt);
    EXPECT_EQ(measure_text("Line width 12", style, std::nullopt), first);
    TextStyle bigger = style;
    bigger.size = 28;
    EXPECT_GT(measure_text("Line width 12", bigger, std::nullopt).width, first.width * 1.5f);
    TextStyle bold = style;
    bold.weight = FontWeight::bold;
    EXPECT_GT(measure_text("Line width 12", bold, std::nullopt).width, first.width);
    TextStyle tall = style;
    tall.line_height = 40;
    EXPECT_EQ(measure_text("Line width 12", tall, std::nullopt).height, 40);
    EXPECT_GT(measure_text("Line width 12", style, first.width / 2).height, first.height);
}

TEST_F(TextDisplay, CjkTextAndColourEmojiDraw) {
    Window& w = open({0, 0, 200, 60}, [](Window&) {
        return div()
            .bg(rgb(0xFFFFFF))
            .p(4)
            .gap(8)
            .font_size(24)
            .text_color(rgb(0x000000))
            .child(text("汉字").no_wrap())
            .child(text("😀").no_wrap());
    });
    const auto done = read_back(w, {0, 0, 200, 60});
    ASSERT_EQ(done.bgra.size(), 200u * 60 * 4);
    int dark = 0;
    int coloured = 0;
    for (std::size_t y = 0; y < 60; ++y)
        for (std::size_t x = 0; x < 200; ++x) {
            const auto* p = &done.bgra[(y * 200 + x) * 4];
            if (x < 60 && p[0] < 80 && p[1] < 80 && p[2] < 80) ++dark;
            // The emoji face draws in colour: a pixel far from grey.
            if (x > 60 && std::abs(int(p[2]) - int(p[0])) > 80) ++coloured;
        }
    EXPECT_GT(dark, 50);
    EXPECT_GT(coloured, 20);
}

TEST_F(TextDisplay, NoWrapTextIsCutWithAnEllipsis) {
    TextStyle style;
    style.size = 16;
    style.no_wrap = true;
    style.ellipsis = true;
    QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paint_text(painter, "a long line that does not fit", style, {{0, 0}, {40, 30}});
    }
    // Nothing is drawn past the element's width.
    for (int y = 0; y < 30; ++y)
        for (int x = 42; x < 60; ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

} // namespace
} // namespace brivanta::ui
