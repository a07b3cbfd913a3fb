/*
 * Drives a fresh MeasureState in each test through clicks, hovers and text conversions, then
 * checks what it reports. The same press call either keeps a colour or sets a measuring point,
 * depending on the mode, so the order of set_measuring and press decides the result. An empty
 * optional means there is nothing to show, such as an index past the kept list, a half-finished
 * measurement or a dropped hover.
 */
#include <gtest/gtest.h>

#include "tools/measure_state.hpp"

namespace brivanta::tools {
namespace {

// The default colour is the one a new state starts with, #4A90D9, so a test names just the channel
// it varies.
PixelSample at(std::uint32_t x, std::uint32_t y, std::uint8_t r = 0x4A, std::uint8_t g = 0x90, std::uint8_t b = 0xD9) {
    return {x, y, r, g, b, 255};
}

TEST(MeasureState, TheNinthKeptColourPushesOutTheOldest) {
    MeasureState state;
    // Red is i × 10, which makes each click recognisable: once x = 0 is dropped, the front entry
    // has red 10, written 0A.
    for (std::uint32_t i = 0; i < 9; ++i) state.press(at(i, 0, static_cast<std::uint8_t>(i * 10)));
    ASSERT_EQ(state.kept().size(), kKeptColorLimit);
    EXPECT_EQ(state.kept().front().at, (PixelPoint{1, 0}));
    EXPECT_EQ(state.kept().back().at, (PixelPoint{8, 0}));
    EXPECT_EQ(state.kept_text(0), "#0A90D9");
    EXPECT_FALSE(state.kept_text(8));
    state.set_notation(ColorNotation::Rgb);
    // Seventeen characters cover exactly the first entry, so the check does not depend on how
    // entries are joined.
    EXPECT_EQ(state.all_kept_text()->substr(0, 17), "rgb(10, 144, 217)");
    state.clear_colors();
    EXPECT_FALSE(state.all_kept_text());
}

TEST(MeasureState, MeasuringClicksAlternateAThenBThenANewA) {
    MeasureState state;
    state.set_measuring(true);
    EXPECT_EQ(state.mode(), MeasureMode::measure_start);
    state.press(at(0, 0));
    EXPECT_EQ(state.mode(), MeasureMode::measure_end);
    EXPECT_FALSE(state.measurement_text());
    state.press(at(3, 4));
    EXPECT_EQ(state.mode(), MeasureMode::measure_start);
    // From (0, 0) to (3, 4) the distance is √(9 + 16) = 5.
    EXPECT_NE(state.measurement_text()->find("5.000"), std::string::npos) << *state.measurement_text();
    state.set_measuring(true); // already measuring: the step stays
    EXPECT_EQ(state.mode(), MeasureMode::measure_start);
    state.press(at(7, 7));
    EXPECT_EQ(state.point_a(), (PixelPoint{7, 7}));
    EXPECT_FALSE(state.point_b());
    EXPECT_TRUE(state.kept().empty()); // measuring keeps no colours
    state.clear_points();
    EXPECT_EQ(state.mode(), MeasureMode::measure_start);
    state.set_measuring(false);
    EXPECT_EQ(state.mode(), MeasureMode::pick_color);
}

TEST(MeasureState, HoverChangesOnlyWithAnotherPixelOrValueAndRulersForgetIt) {
    MeasureState state;
    EXPECT_FALSE(state.set_hover(std::nullopt));
    EXPECT_TRUE(state.set_hover(at(1, 1)));
    EXPECT_FALSE(state.set_hover(at(1, 1)));
    // Same pixel, red one higher: comparing positions alone would miss this change.
    EXPECT_TRUE(state.set_hover(at(1, 1, 0x4B)));
    EXPECT_EQ(state.hover_text(), "#4B90D9");
    state.toggle_rulers();
    EXPECT_FALSE(state.rulers());
    EXPECT_FALSE(state.hover());
    EXPECT_FALSE(state.hover_text());
}

TEST(MeasureState, TheConverterTakesATextOrAPickedColourAndKeepsItsColourOnAFailure) {
    MeasureState state;
    EXPECT_EQ(state.current(), (Colour{0x4A, 0x90, 0xD9, 0xFF}));
    EXPECT_EQ(state.applied_text(), "#4A90D9");

    ASSERT_TRUE(state.convert("rgb(1, 2, 3)"));
    EXPECT_EQ(state.current(), (Colour{1, 2, 3, 255}));
    EXPECT_EQ(state.applied_text(), "rgb(1, 2, 3)");
    state.set_notation(ColorNotation::Hsv);
    EXPECT_EQ(state.current_text(), format_color_notation(Colour{1, 2, 3, 255}, ColorNotation::Hsv));

    // A red of 300 is beyond the channel's 255; the colour and the applied text both stay at the
    // last accepted input.
    const auto refused = state.convert("rgb(300, 2, 3)");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "色值格式或数值范围无效");
    EXPECT_EQ(state.current(), (Colour{1, 2, 3, 255}));
    EXPECT_EQ(state.applied_text(), "rgb(1, 2, 3)");

    // Using a colour writes its hexadecimal form, whatever the notation shown.
    EXPECT_FALSE(state.use_hover());
    EXPECT_FALSE(state.use_kept(0));
    // The kept and the hovered colour differ, so neither call can pass by returning the other's.
    state.press(at(2, 5, 0x12, 0xA0, 0x07));
    state.set_hover(at(9, 9, 0xFE, 0x01, 0x80));
    EXPECT_EQ(state.use_kept(0), "#12A007");
    EXPECT_EQ(state.current(), (Colour{0x12, 0xA0, 0x07, 255}));
    EXPECT_EQ(state.use_hover(), "#FE0180");
    EXPECT_EQ(state.applied_text(), "#FE0180");
    EXPECT_FALSE(state.use_kept(1));
}

}  // namespace
}  // namespace brivanta::tools
