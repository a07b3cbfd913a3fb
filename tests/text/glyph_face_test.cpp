#include "text/glyph_face.hpp"

#include <gtest/gtest.h>

#include "support/offscreen_qt.hpp"
#include "text/font.hpp"

namespace brivanta::text {
namespace {

constexpr char kFace[] = "/usr/share/fonts/truetype/katex/KaTeX_Main-Regular.ttf";

class GlyphFaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

// A glyph's box comes from its outline, in em and upwards from the baseline: "g" descends, "l"
// rises higher than "x", and a character the face lacks, or one without an outline, is none.
TEST_F(GlyphFaceTest, MeasuresOutlinesInEm) {
    const auto face = GlyphFace::from_file(kFace);
    ASSERT_TRUE(face);
    const auto g = face->measure(U'g');
    const auto l = face->measure(U'l');
    const auto x = face->measure(U'x');
    ASSERT_TRUE(g && l && x);
    EXPECT_LT(g->y_min, -0.1);
    EXPECT_GT(l->y_max, x->y_max + 0.2);
    EXPECT_NEAR(x->y_min, 0.0, 0.02);
    EXPECT_GT(x->advance, 0.3);
    EXPECT_LT(x->advance, 1.0);
    EXPECT_FALSE(face->measure(U'面'));
    EXPECT_FALSE(face->measure(U' '));
    EXPECT_FALSE(GlyphFace::from_file("/nonexistent/face.ttf"));
    EXPECT_TRUE(GlyphFace::from_family(kDefaultFontFamily)->measure(U'面'));
}

// Painted glyphs land where they are placed: ink inside the glyph's box at its origin and size,
// none outside it; a rectangle fills its pixels.
TEST_F(GlyphFaceTest, PaintsPlacedGlyphsAndRectangles) {
    const auto face = GlyphFace::from_file(kFace);
    ASSERT_TRUE(face);
    const auto box = face->measure(U'l').value();
    auto canvas = GlyphCanvas::create(60, 40, CanvasFormat::bgra).value();
    canvas.fill({255, 255, 255, 255});
    const PlacedGlyph glyph{&*face, U'l', {10.0, 30.0}, 20.0, 1.0};
    const core::Rect<double> rule{40, 5, 10, 4};
    paint_glyphs(canvas, {0, 0, 0, 255}, std::span(&glyph, 1), std::span(&rule, 1));
    const auto image = canvas.to_image();
    const auto ink = [&](std::uint32_t x, std::uint32_t y) { return image.pixels[(std::size_t{y} * 60 + x) * 4] < 128; };
    const auto centre_x = static_cast<std::uint32_t>(10.0 + (box.x_min + box.x_max) / 2 * 20.0);
    const auto middle_y = static_cast<std::uint32_t>(30.0 - box.y_max * 20.0 / 2);
    EXPECT_TRUE(ink(centre_x, middle_y));
    EXPECT_FALSE(ink(centre_x, 35));  // below the baseline: "l" has no descender
    EXPECT_FALSE(ink(2, middle_y));
    EXPECT_TRUE(ink(45, 7));
    EXPECT_FALSE(ink(45, 11));
}

}  // namespace
}  // namespace brivanta::text
