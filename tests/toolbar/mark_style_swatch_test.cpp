#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "support/offscreen_qt.hpp"
#include "toolbar/mark_style_swatch.hpp"
#include "ui/text.hpp"

namespace brivanta::toolbar {
namespace {

constexpr int kWidth = 60;
constexpr int kHeight = 80;
constexpr QRgb kGround = qRgb(40, 200, 120);
constexpr std::uint32_t kMark = 0xE03010;

class MarkStyleSwatch : public ::testing::Test {
protected:
    void SetUp() override { brivanta::testing::start_offscreen_qt(); }

    // The element's text with its spans, in black 24 px on a green ground, as a window paints it.
    static QImage paint(const ui::Element& e, float width = kWidth) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(kGround);
        QPainter painter(&image);
        ui::TextStyle style;
        style.size = 24;
        style.color = ui::rgb(0x000000);
        ui::paint_text(painter, e.text, style, {{0, 0}, {width, kHeight}}, e.text_spans);
        return image;
    }
};

bool near(QRgb a, int r, int g, int b) {
    return std::abs(qRed(a) - r) <= 2 && std::abs(qGreen(a) - g) <= 2 && std::abs(qBlue(a) - b) <= 2;
}

bool is_mark(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 80 && qGreen(p) > 20; }

// The rows holding mark-coloured pixels, per column: the first and last.
struct Rows {
    int first = kHeight, last = -1;
};
Rows mark_rows(const QImage& image, int x) {
    Rows rows;
    for (int y = 0; y < kHeight; ++y)
        if (is_mark(image.pixel(x, y))) rows.first = std::min(rows.first, y), rows.last = std::max(rows.last, y);
    return rows;
}

TEST_F(MarkStyleSwatch, TheHighlightBlendsItsColourAtAlpha160BehindTheWholeSample) {
    const auto e = mark_style_swatch(0, kMark);
    EXPECT_EQ(e.text, " A ");
    const QImage image = paint(e);
    // Inside the leading space: 160/255 of the mark over 95/255 of the ground, channel by channel.
    const auto blend = [](int mark, int ground) { return (mark * 160 + ground * 95 + 127) / 255; };
    EXPECT_TRUE(near(image.pixel(2, 4), blend(0xE0, 40), blend(0x30, 200), blend(0x10, 120)))
        << std::hex << image.pixel(2, 4);
    // Past the sample's advance the ground is untouched.
    EXPECT_EQ(image.pixel(kWidth - 1, 4), kGround);
}

// Underline and strike are straight rows in the mark's full colour; the wave moves up and down;
// an underline lies below the letter's middle and a strike across it.
TEST_F(MarkStyleSwatch, EachLineKindIsDrawnWhereItBelongs) {
    const QImage underline = paint(mark_style_swatch(1, kMark));
    const QImage wave = paint(mark_style_swatch(2, kMark));
    const QImage strike = paint(mark_style_swatch(3, kMark));
    const int middle_x = 6;
    const Rows u = mark_rows(underline, middle_x);
    const Rows s = mark_rows(strike, middle_x);
    ASSERT_GE(u.last, 0);
    ASSERT_GE(s.last, 0);
    EXPECT_GT(u.first, s.last) << "the underline is below the strike";
    EXPECT_LE(u.last - u.first, 2) << "a 2 px line";
    int highest = kHeight, lowest = -1;
    for (int x = 1; x < 14; ++x) {
        const Rows w = mark_rows(wave, x);
        if (w.last < 0) continue;
        highest = std::min(highest, w.first);
        lowest = std::max(lowest, w.last);
    }
    ASSERT_GE(lowest, 0);
    EXPECT_GE(lowest - highest, 3) << "the wave rises and falls";
    EXPECT_GT(highest, s.last) << "the wave runs under the letter";
}

TEST_F(MarkStyleSwatch, EveryKindPastWaveIsTheStrike) {
    const auto three = mark_style_swatch(3, kMark);
    const auto other = mark_style_swatch(200, kMark);
    EXPECT_EQ(other.text, "S");
    EXPECT_EQ(paint(three), paint(other));
}

// A span over the second line's word marks that line only, from the word's first glyph.
TEST_F(MarkStyleSwatch, ASpanFollowsItsBytesOntoTheLineTheyWrapTo) {
    auto e = ui::text("ab cd");
    text::TextSpanStyle span;
    span.start = 3;
    span.end = 5;
    span.background = image::BgraColour{0x10, 0x30, 0xE0, 0xFF};
    e.text_spans.push_back(span);
    const QImage image = paint(e, 34);
    ui::TextStyle style;
    style.size = 24;
    const int line = static_cast<int>(ui::line_height_of(style));
    int first_line = 0, second_line = 0, leftmost = kWidth;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (image.pixel(x, y) == qRgb(0xE0, 0x30, 0x10)) {
                (y < line ? first_line : second_line) += 1;
                leftmost = std::min(leftmost, x);
            }
    EXPECT_EQ(first_line, 0);
    EXPECT_GT(second_line, 50);
    EXPECT_EQ(leftmost, 0);
}

} // namespace
} // namespace brivanta::toolbar
