#include <gtest/gtest.h>

#include <vector>

#include "image/rounded_label.hpp"
#include "pin_window/pin_title.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinTitle, ShownTextAndNormalisedTitle) {
    for (auto [title, shown] : {std::pair{"  贴图 ", ""}, {"   ", ""}, {"", ""}, {" 会议 纪要\t", "会议 纪要"}, {"贴图2", "贴图2"}}) {
        EXPECT_EQ(pin_title_text(title), shown) << title;
    }
    EXPECT_EQ(normalize_pin_title("\ta\nb\x7F" "c\xC2\x85" "d  "), "a b c d");
    EXPECT_EQ(normalize_pin_title("图\x01片"), "图 片");
}

TEST(PinTitle, MetricsCapTheWidthAtScale) {
    const PinTitleMetrics plain = pin_title_metrics(1000, 40.2, 17);
    EXPECT_EQ(plain.font_px, 13);
    EXPECT_EQ(plain.text_width, 41);
    EXPECT_EQ(plain.width, 41 + 16);
    EXPECT_EQ(plain.height, 17 + 6);
    EXPECT_DOUBLE_EQ(plain.radius, 6);
    EXPECT_EQ(plain.gap, 4);
    // A very long title is cut at 360 × scale pixels including the padding.
    const PinTitleMetrics long_title = pin_title_metrics(1500, 9000, 25);
    EXPECT_EQ(long_title.font_px, 20);
    EXPECT_EQ(long_title.width, 540);
    EXPECT_EQ(long_title.padding_x, 12);
    EXPECT_EQ(long_title.text_width, 540 - 24);
    EXPECT_EQ(long_title.border_width, 2);
    EXPECT_EQ(long_title.gap, 6);
    EXPECT_DOUBLE_EQ(long_title.radius, 9);
}

TEST(PinTitle, StripGoesBelowOrAboveAndStaysOnTheWorkArea) {
    const platform::PhysicalRect work{0, 0, 1920, 1040};
    struct Case {
        platform::PhysicalRect pin;
        std::uint8_t side;
        std::int32_t width;
        core::Point<std::int32_t> expected;
    };
    const std::vector<Case> cases = {
        {{100, 200, 301, 150}, 0, 80, {210, 354}},   // below, centred (221 / 2 rounds down)
        {{100, 200, 301, 150}, 1, 80, {210, 173}},   // above: 200 − 4 − 23
        {{100, 1000, 300, 40}, 0, 80, {210, 973}},   // at the bottom: above instead
        {{100, 2, 300, 40}, 1, 80, {210, 46}},       // at the top: below instead
        {{-50, 300, 100, 40}, 0, 80, {0, 344}},      // kept inside on the left
        {{1880, 300, 100, 40}, 0, 80, {1840, 344}},  // and on the right
        {{100, 300, 40, 40}, 0, 2000, {-880, 344}},  // wider than the work area: not clamped
        {{100, 300, 41, 40}, 0, 2000, {-880, 344}},  // (41 − 2000) / 2 rounded toward −∞
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title_strip_position(c.pin, work, c.side, 4, c.width, 23), c.expected)
            << c.pin.x << "," << c.pin.y << " side " << int(c.side);
    }
}

TEST(PinTitle, RoundedLabelClearsCornersAndDrawsItsBorder) {
    const std::int32_t w = 40, h = 20;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 0x10;  // background 0x302010
        pixels[i + 1] = 0x20;
        pixels[i + 2] = 0x30;
        pixels[i + 3] = 255;
    }
    image::round_layered_label(pixels, w, h, 6, 1, 0xC0B0A0);
    auto at = [&](int x, int y) { return &pixels[static_cast<std::size_t>((y * w + x) * 4)]; };
    EXPECT_EQ(at(0, 0)[3], 0);  // outside the corner's curve
    EXPECT_EQ(at(w - 1, h - 1)[3], 0);
    const std::uint8_t* centre = at(20, 10);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(centre[0], 0x10);
    EXPECT_EQ(centre[2], 0x30);
    // The middle of the top row lies within the one-pixel border ring.
    const std::uint8_t* top = at(20, 0);
    EXPECT_EQ(top[3], 255);
    EXPECT_EQ(top[0], 0xA0);
    EXPECT_EQ(top[2], 0xC0);
    // Two pixels in, the background again.
    EXPECT_EQ(at(20, 2)[0], 0x10);
}

}  // namespace
}  // namespace brivanta::pin_window
