#include "formula/layout/math_layout.hpp"

#include <gtest/gtest.h>

#include "formula/layout/latex_parser.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::formula {
namespace {

constexpr double kEps = 1e-9;

class MathLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }

    static MathBox layout(const char* source) {
        const auto parsed = parse_latex_math(source);
        EXPECT_TRUE(parsed) << source;
        if (!parsed) return {};
        const auto box = layout_math(*parsed, math_fonts(), MathLayoutOptions{});
        EXPECT_TRUE(box) << source << ": " << box.error().message().en;
        return box ? *box : MathBox{};
    }
    static text::GlyphBox measured(FaceId face, char32_t c) {
        const auto& slot = math_fonts().faces[static_cast<std::size_t>(face)];
        EXPECT_TRUE(slot);
        return slot->measure(c).value();
    }
    static const LayoutGlyph& glyph(const MathBox& box, char32_t c) {
        for (const auto& g : box.glyphs)
            if (g.character == c) return g;
        ADD_FAILURE() << "no glyph " << static_cast<std::uint32_t>(c);
        return box.glyphs.front();
    }
};

// In display style a superscript on a letter rises to TeX's sup1 (0.413 em) and a subscript
// drops to sub1 (0.15 em), both at 70 %; the subscript tucks under the letter's italic overhang.
TEST_F(MathLayoutTest, SuperscriptsRiseAndSubscriptsDropByTheirOwnRules) {
    const auto f = measured(FaceId::math_italic, U'f');
    const double italic = std::max(0.0, f.x_max - f.advance);
    ASSERT_GT(italic, 0.01);
    const auto up = layout("f^2");
    const auto down = layout("f_2");
    const auto& two_up = glyph(up, U'2');
    const auto& two_down = glyph(down, U'2');
    EXPECT_NEAR(two_up.y, 0.413, kEps);
    EXPECT_NEAR(two_down.y, -0.15, kEps);
    EXPECT_NEAR(two_up.size, 0.7, kEps);
    EXPECT_NEAR(two_up.x, f.advance + italic, kEps);
    EXPECT_NEAR(two_down.x, f.advance, kEps);
}

// The fraction bar spans the wider part and sits on the axis; the narrower part is centred.
TEST_F(MathLayoutTest, TheFractionBarSpansTheWiderPartOnTheAxis) {
    double numerator = 0;
    for (const char32_t c : {U'a', U'b', U'c'}) {
        const auto m = measured(FaceId::math_italic, c);
        numerator += m.advance + std::max(0.0, m.x_max - m.advance);
    }
    const auto d = measured(FaceId::math_italic, U'd');
    const double denominator = d.advance + std::max(0.0, d.x_max - d.advance);
    const auto box = layout("\\frac{abc}{d}");
    ASSERT_EQ(box.rules.size(), 1u);
    const auto& bar = box.rules.front();
    EXPECT_NEAR(bar.width, numerator, kEps);
    EXPECT_NEAR(bar.x, 0.12, kEps);
    EXPECT_NEAR(bar.y, 0.25 - 0.02, kEps);
    EXPECT_NEAR(bar.height, 0.04, kEps);
    EXPECT_NEAR(box.width, numerator + 0.24, kEps);
    EXPECT_NEAR(glyph(box, U'd').x, 0.12 + (numerator - denominator) / 2, kEps);
    EXPECT_NEAR(glyph(box, U'a').x, 0.12, kEps);
    EXPECT_GT(glyph(box, U'a').y, bar.y + bar.height);
    EXPECT_LT(glyph(box, U'd').y, bar.y);
}

// Relations get thick spaces, binary operators medium ones, and a leading minus none.
TEST_F(MathLayoutTest, AtomsAreSpacedByClass) {
    const auto a = measured(FaceId::math_italic, U'a');
    const double a_width = a.advance + std::max(0.0, a.x_max - a.advance);
    const auto equals = measured(FaceId::main, U'=');
    const auto plus = measured(FaceId::main, U'+');
    const auto relation = layout("a=a");
    EXPECT_NEAR(glyph(relation, U'=').x, a_width + 5.0 / 18, kEps);
    EXPECT_NEAR(relation.width, 2 * a_width + equals.advance + 10.0 / 18, kEps);
    const auto binary = layout("a+a");
    EXPECT_NEAR(binary.width, 2 * a_width + plus.advance + 8.0 / 18, kEps);
    const auto unary = layout("-a");
    EXPECT_NEAR(glyph(unary, U'a').x, measured(FaceId::main, U'−').advance, kEps);
}

// \left … \right grows with what it holds: a fraction in display style needs a taller
// parenthesis than a letter does.
TEST_F(MathLayoutTest, DelimitersGrowWithTheirContent) {
    const auto low = layout("\\left( x \\right)");
    const auto tall = layout("\\left( \\frac{a}{b} \\right)");
    const auto total = [](const MathBox& box) { return box.height + box.depth; };
    EXPECT_GT(total(tall), total(low) + 0.5);
    EXPECT_NEAR(low.glyphs.front().size, 1.0, kEps);
}

TEST_F(MathLayoutTest, AResourceLimitStopsHugeLayouts) {
    MathBox box;
    box.width = kMathLayoutExtentLimit + 1;
    EXPECT_FALSE(check_math_layout(box));
    box.width = 10;
    EXPECT_TRUE(check_math_layout(box));
    box.rules.resize(kMathLayoutItemLimit + 1);
    EXPECT_FALSE(check_math_layout(box));
}

}  // namespace
}  // namespace brivanta::formula
