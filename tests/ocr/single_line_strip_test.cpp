/*
 * Checks the search for a strip that holds one line of text, using drawn images instead of real
 * scans. strip_image paints the ink, the first test pins the box found around it, and the second
 * feeds images that each miss one condition and must yield no strip.
 */
#include <gtest/gtest.h>

#include "ocr/ppocr/single_line_strip.hpp"

namespace brivanta::ocr::ppocr {
namespace {

// A white image with "glyphs": dark stroke columns every third column over a band of rows.
OcrRgbImage strip_image(std::uint32_t width, std::uint32_t height, std::uint32_t top,
                        std::uint32_t bottom, std::uint32_t left, std::uint32_t right) {
    OcrRgbImage image{width, height, std::vector<float>(std::size_t{width} * height * 3, 255.0f)};
    for (std::uint32_t y = top; y < bottom; ++y) {
        for (std::uint32_t x = left; x < right; x += 3) {
            for (std::size_t k = 0; k < 3; ++k)
                image.pixels[(std::size_t{y} * width + x) * 3 + k] = 20.0f;
        }
    }
    return image;
}

TEST(SingleLineStrip, FindsTheStripOfOneCleanLine) {
    // The box keeps two pixels of margin around the ink. Rows 10 to 19 give 8 to 22, and columns
    // 20 to 179 give 18 to 182, with both ends exclusive.
    const auto strip = find_single_line_strip(strip_image(200, 30, 10, 20, 20, 180));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->box.y, 8u);
    EXPECT_EQ(strip->box.y + strip->box.height, 22u);
    EXPECT_EQ(strip->box.x, 18u);
    EXPECT_EQ(strip->box.x + strip->box.width, 182u); // last stroke at 179, three past it
    EXPECT_EQ(strip->score, 1.0f);
}

TEST(SingleLineStrip, RefusesEverythingElse) {
    struct Case {
        const char* name;
        OcrRgbImage image;
    };
    OcrRgbImage two_lines = strip_image(200, 60, 8, 18, 20, 180);
    const OcrRgbImage lower = strip_image(200, 60, 38, 48, 20, 180);
    // The darker value of each pair wins, so the white parts of one image don't erase the strokes
    // of the other.
    for (std::size_t i = 0; i < two_lines.pixels.size(); ++i)
        two_lines.pixels[i] = std::min(two_lines.pixels[i], lower.pixels[i]);
    OcrRgbImage underline = strip_image(200, 30, 10, 20, 20, 180);
    // The dots differ from white by 5 in one colour channel only, so even faint ink outside the
    // text band must cause a refusal.
    for (std::uint32_t x = 20; x < 180; x += 2)
        underline.pixels[(std::size_t{26} * 200 + x) * 3] = 250.0f;
    // Width 199 puts the last stroke on the last column, 198 = 66 * 3. The uniform image has an
    // empty row range, so nothing is drawn.
    const Case cases[] = {
        {"touching both borders", strip_image(199, 30, 10, 20, 0, 199)},
        {"too low", strip_image(200, 11, 3, 8, 20, 180)},
        {"too high", strip_image(200, 61, 20, 40, 20, 180)},
        {"too narrow", strip_image(74, 30, 10, 20, 5, 70)},
        {"two lines", two_lines},
        {"dotted underline", underline},
        {"ink in the left third only", strip_image(200, 30, 10, 20, 10, 60)},
        {"uniform", strip_image(200, 30, 0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(find_single_line_strip(c.image));
    }
}

} // namespace
} // namespace brivanta::ocr::ppocr
