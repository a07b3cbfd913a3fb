/*
 * Checks reading colours from text and writing them back as text. The reading tests pair accepted
 * spellings with their channel values and list near misses that must all give the same error. The
 * writing tests cover each notation for an opaque, a half transparent and a fully transparent
 * colour, then read written text back in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/colour_text.hpp"

namespace brivanta::tools {
namespace {

TEST(ColourText, ReadsHexAndFunctionalForms) {
    // Short hex doubles each digit, so "a" is 0xAA = 170. Letter case and extra spaces do not
    // matter, and numbers may have a sign or an exponent. Fractions round to the nearest step: an
    // alpha of 0.5 is 127.5 and becomes 128, and 0.25 is 63.75 and becomes 64.
    const std::vector<std::pair<std::string, Colour>> accepted = {
        {"#abc", {170, 187, 204, 255}},
        {"#ABCD", {170, 187, 204, 221}},
        {"#4a90d9", {74, 144, 217, 255}},
        {"#4A90D980", {74, 144, 217, 128}},
        {"  RGB  (  74  ,  144  ,  217  )  ", {74, 144, 217, 255}},
        {"rgb(+5, 0, 0)", {5, 0, 0, 255}},
        {"rgba(0, 0, 0, 0.5)", {0, 0, 0, 128}},
        {"hsl(0, 100%, 50%)", {255, 0, 0, 255}},
        {"hsl(120, 100 %, 25%)", {0, 128, 0, 255}},
        {"hsv(240, 100%, 100%)", {0, 0, 255, 255}},
        {"hsl(360, 100%, 50%)", {255, 0, 0, 255}},
        {"hsl(1e2, 100%, 50%)", {85, 255, 0, 255}},
        {"hsva(30, 50%, 80%, 0.25)", {204, 153, 102, 64}},
    };
    for (const auto& [text, colour] : accepted) {
        const auto parsed = parse_color_text(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, colour) << text;
    }
    // Wrong digit counts, wrong numbers of arguments, and values just out of range. A hue of 360
    // is accepted above but 361 is not, and out-of-range values are refused, not clamped.
    for (const std::string text : {"#12345", "#1234567", "#ggg", "rgb(74,144,217,)", "rgb(1,2,3,4)", "rgba(1,2,3)",
                                   "rgb(256, 0, 0)", "rgb(-1, 0, 0)", "rgb(1.5, 0, 0)", "rgb(50%, 0, 0)",
                                   "rgba(0, 0, 0, 1.5)", "hsl(361, 100%, 50%)", "hsl(0, 100, 50%)", "hsl(nan, 1%, 1%)",
                                   "rgb(1,2,3", "cmyk(1,2,3)", "", "rgba(1,2,3,4,5)"}) {
        const auto parsed = parse_color_text(text);
        ASSERT_FALSE(parsed) << text;
        EXPECT_EQ(parsed.error().message().en, "Invalid color format or value range") << text;
    }
    // Length has its own message, so 257 spaces are reported as too long and not as a bad format.
    EXPECT_EQ(parse_color_text(std::string(257, ' ')).error().message().en, "Color text cannot exceed 256 bytes");
}

TEST(ColourText, WritesEveryNotation) {
    const Colour blue{74, 144, 217, 255};
    EXPECT_EQ(format_color_notation(blue, ColorNotation::Hex), "#4A90D9");
    EXPECT_EQ(format_color_notation(blue, ColorNotation::Rgb), "rgb(74, 144, 217)");
    // The largest channel is 217 and the smallest 74, so the hue is 60 × (4 + (74 - 144) / 143) =
    // 210.629 and the lightness (217 + 74) / 2 / 255 = 57.059%.
    EXPECT_EQ(format_color_notation(blue, ColorNotation::Hsl), "hsl(210.629, 65.297%, 57.059%)");
    EXPECT_EQ(format_color_notation(blue, ColorNotation::Hsv), "hsv(210.629, 65.899%, 85.098%)");
    const Colour half{74, 144, 217, 128};
    // Alpha is written only when the colour is not fully opaque.
    EXPECT_EQ(format_color_notation(half, ColorNotation::Hex), "#4A90D980");
    EXPECT_EQ(format_color_notation(half, ColorNotation::Rgb), "rgba(74, 144, 217, 0.502)");
    const Colour clear{0, 0, 0, 0};
    EXPECT_EQ(format_color_notation(clear, ColorNotation::Hex), "#00000000");
    EXPECT_EQ(format_color_notation(clear, ColorNotation::Rgb), "rgba(0, 0, 0, 0)");
    // Black has no hue or saturation, so both are written as 0.
    EXPECT_EQ(format_color_notation(clear, ColorNotation::Hsl), "hsla(0, 0%, 0%, 0)");
    EXPECT_EQ(format_color_notation(clear, ColorNotation::Hsv), "hsva(0, 0%, 0%, 0)");
    // At most three decimals are kept, and trailing zeros go together with a bare decimal point.
    for (const auto& [number, text] : std::vector<std::pair<double, std::string>>{
             {0.5, "0.5"}, {1, "1"}, {128.0 / 255, "0.502"}, {12.25, "12.25"}}) {
        EXPECT_EQ(format_trimmed_number(number), text);
    }
    // What is written reads back as the same colour in every notation that keeps it exactly.
    for (const ColorNotation notation : {ColorNotation::Hex, ColorNotation::Rgb}) {
        // Alpha 128 is written as 0.502, and 0.502 × 255 is 128.01, which rounds back to 128.
        EXPECT_EQ(*parse_color_text(format_color_notation(half, notation)), half);
    }
}

}  // namespace
}  // namespace brivanta::tools
