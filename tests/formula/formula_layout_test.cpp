/*
 * Checks formula typesetting from the size arithmetic up to finished pictures. The canvas size and
 * character class tests call pure functions, while the fixture's tests start Qt offscreen and then
 * run typeset_formula or its variant with explicit fonts. Refusals are told apart by their full
 * English messages, which also shows which check ran first. The last test compares pixels with
 * stored PNG files, or rewrites those files when an environment variable is set.
 */
#include "formula/formula_layout.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "image/png/save.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::formula {
namespace {

const std::string kInvalidSize = "Invalid formula font size";
const std::string kTooLarge = "The formula layout is too large or complex; split it or reduce the font size";
const std::string kSystemFonts =
    "The system fonts cannot reliably display the formula's Chinese text; the LaTeX is preserved for editing";
const std::string kEmpty = "The formula has no visible content; review the LaTeX";

class FormulaLayoutTest : public ::testing::Test {
protected:
    // Runs once before the first test of this suite, so that Qt is up before anything is typeset
    // or measured.
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

TEST(FormulaCanvasSize, PadsAndBoundsTheCanvas) {
    struct Case {
        double width, height_plus_depth, size;
        std::uint32_t w, h;  // 0: too large
    };
    // NaN makes every ordered comparison false, so a bound written only as "larger than the limit"
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each side is the length times the font size, plus 24, rounded up: 100 × 16 + 24 = 1624, and
    // 0.51 × 10 + 24 = 29.1 gives 30. A side may reach 8192 exactly: 510.5 × 16 + 24 is 8192,
    // while 510.5625 gives 8193 and is refused.
    const Case cases[] = {
        {100, 1, 16, 1624, 40},
        {100, 1, 128, 0, 0},
        {0, 0, 8, 24, 24},
        {0.01, 0.51, 10, 25, 30},
        {510.5, 1, 16, 8192, 40},
        {510.5625, 1, 16, 0, 0},
        {63, 63, 128, 0, 0},  // 8088 × 8088 is past 12,000,000 pixels
        {-1, 1, 16, 0, 0},
        {nan, 1, 16, 0, 0},
        {1, std::numeric_limits<double>::infinity(), 16, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height_plus_depth << " at " << c.size);
        const auto size = formula_canvas_size(c.width, c.height_plus_depth, c.size);
        if (c.w == 0) {
            ASSERT_FALSE(size);
            EXPECT_EQ(size.error().message().en, kTooLarge);
        } else {
            ASSERT_TRUE(size);
            EXPECT_EQ(*size, (std::pair{c.w, c.h}));
        }
    }
}

TEST(FormulaCjkChar, CoversTheCjkRangesButNotTheIdeographicSpace) {
    // Most entries sit on a range edge, with a neighbour on the other side: 0xFF60 is in and
    // 0xFF61 is out, 0x323AF is in and 0x323B0 is out.
    const std::pair<char32_t, bool> cases[] = {
        {0x3000, false}, {0x3001, true},  {0x303F, true},  {0x3040, false}, {0x4DBF, true},   {0x4E00, true},
        {0x9FFF, true},  {0xF900, true},  {0xFF01, true},  {0xFF60, true},  {0xFF61, false},  {0x20000, true},
        {0x323AF, true}, {0x323B0, false}, {U'a', false},  {U'α', false},
    };
    // The cast is needed because C++20 deletes stream output of char32_t; hex makes a failing code
    // point easy to look up.
    for (const auto& [c, cjk] : cases) EXPECT_EQ(is_formula_cjk_char(c), cjk) << std::hex << static_cast<std::uint32_t>(c);
}

// The size is checked before any parsing, but after the source's own checks.
TEST_F(FormulaLayoutTest, FontSizesOutsideEightTo128AreRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    for (const float size : {7.9f, 128.5f, inf, std::numeric_limits<float>::quiet_NaN()}) {
        // This source lacks the second argument of \frac, so getting the size message proves that
        // parsing had not started.
        const auto image = typeset_formula("\\frac{a}", false, size);
        ASSERT_FALSE(image);
        EXPECT_EQ(image.error().message().en, kInvalidSize) << size;
    }
    // Both ends of the range are accepted.
    for (const float size : {8.0f, 128.0f}) EXPECT_TRUE(typeset_formula("x", false, size)) << size;
    // Here the size is bad too, but the complaint about the delimiters comes first.
    const auto refused = typeset_formula("$a$ and $b$", false, inf);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en,
              "Formula delimiters are incomplete or mixed with other content; review the source");
}

// The background is the look's colour, each channel a float of full scale rounded.
TEST_F(FormulaLayoutTest, TheCornerIsTheBackgroundOfTheLook) {
    struct Case {
        bool dark;
        double r, g, b;
    };
    for (const Case c : {Case{false, 1, 1, 1}, Case{true, 0.10, 0.11, 0.13}}) {
        const auto image = typeset_formula("\\frac{a^2}{b}", c.dark, 26);
        ASSERT_TRUE(image) << image.error().message().en;
        ASSERT_TRUE(image->has_consistent_size());
        // The bytes run blue, green, red, alpha, so index 0 is compared with b. In the dark look
        // blue is 0.13 × 255 = 33.15, stored as 33.
        const auto* corner = image->pixels.data();
        EXPECT_EQ(corner[0], std::lround(c.b * 255));
        EXPECT_EQ(corner[1], std::lround(c.g * 255));
        EXPECT_EQ(corner[2], std::lround(c.r * 255));
        EXPECT_EQ(corner[3], 255);
        EXPECT_EQ(image->extra, 0u);
    }
}

// Chinese inside a text command is measured in the system faces; with neither face present it
// is refused, although the KaTeX faces themselves are all there. The ideographic space is never
// measured.
TEST_F(FormulaLayoutTest, ChineseTextNeedsASystemFace) {
    EXPECT_TRUE(typeset_formula("\\text{面积} = \\pi r^2", false, 20));
    // Both fallbacks are removed from a local copy only; the refusal needs both gone, as either
    // one could supply the Chinese glyphs.
    MathFonts bare = math_fonts();
    bare.configured_fallback.reset();
    bare.installed_fallback.reset();
    const auto refused = typeset_formula_with(bare, "\\text{面积} = \\pi r^2", false, 20);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, kSystemFonts);
    EXPECT_TRUE(typeset_formula_with(bare, "\\text{a\u3000b}", false, 20));
    const auto comma = typeset_formula_with(bare, "\\text{a\u3001b}", false, 20);
    ASSERT_FALSE(comma);
    EXPECT_EQ(comma.error().message().en, kSystemFonts);
    const auto table = measure_cjk_glyphs({U'面', U'积'}, math_fonts());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 2u);
    // No font size goes into the measurement, so these bounds hold at any size; they rule out
    // empty or missing metrics.
    EXPECT_GT(table->at(U'面').width, 0.5);
    EXPECT_GT(table->at(U'面').height, 0.5);
}

TEST_F(FormulaLayoutTest, AFormulaOfSpacesAloneHasNothingToShow) {
    // Both commands are valid LaTeX that only add space, so the refusal comes from the lack of
    // anything drawn and not from the parser.
    const auto image = typeset_formula("\\quad \\,", false, 20);
    ASSERT_FALSE(image);
    EXPECT_EQ(image.error().message().en, kEmpty);
}

// The typeset pictures match the goldens kept beside this test (a level or two of antialiasing
// may differ). LUMETRA_UPDATE_GOLDENS=1 writes them instead; look at them before keeping.
TEST_F(FormulaLayoutTest, TypesetPicturesMatchTheirGoldens) {
    struct Case {
        const char* name;
        const char* source;
        bool dark;
        float size;
    };
    const Case cases[] = {
        {"fraction_light", "\\frac{a^2}{b}", false, 26},
        {"mixed_dark", "\\sqrt[3]{x_1^2+\\alpha} = \\sum_{i=1}^{n} \\left( \\frac{1}{i} \\right)", true, 24},
        {"matrix_light", "A = \\begin{pmatrix} 1 & -y \\\\ \\hat{z} & \\int_0^1 t\\,dt \\end{pmatrix}", false, 20},
    };
    constexpr int kTolerance = 2;
    // Only the variable's presence counts: even an empty value or 0 switches to writing.
    const bool update = std::getenv("LUMETRA_UPDATE_GOLDENS") != nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = typeset_formula(c.source, c.dark, c.size);
        ASSERT_TRUE(image) << image.error().message().en;
        const auto path = std::filesystem::path(LUMETRA_TESTS_DIR) / "formula" / "golden" / (std::string(c.name) + ".png");
        if (update) {
            ASSERT_TRUE(image::save_png_file(image->width, image->height, image->pixels, path));
            // A case that has just written its picture skips the comparison, so an update run says
            // nothing about a match.
            continue;
        }
        // ARGB32 is a 32-bit value per pixel, which lies in memory as B, G, R, A on a
        // little-endian machine, the same order as the typeset image. That is what allows the byte
        // by byte comparison below.
        const QImage golden = QImage(QString::fromStdString(path.string())).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(golden.isNull()) << path;
        // The sizes must agree before the loop, which walks the golden's rows but the image's
        // width and would otherwise read past a buffer.
        ASSERT_EQ(golden.width(), static_cast<int>(image->width));
        ASSERT_EQ(golden.height(), static_cast<int>(image->height));
        int worst = 0;
        for (int y = 0; y < golden.height(); ++y) {
            const auto* want = golden.constScanLine(y);
            const auto* got = image->pixels.data() + static_cast<std::size_t>(y) * image->width * 4;
            // The bytes are widened to int so that a difference can be negative before abs. The
            // largest difference over all channels, alpha included, is kept, so one bad pixel is
            // enough to fail.
            for (std::size_t i = 0; i < image->width * 4u; ++i) worst = std::max(worst, std::abs(int{want[i]} - int{got[i]}));
        }
        EXPECT_LE(worst, kTolerance);
    }
}

}  // namespace
}  // namespace brivanta::formula
