/*
 * Checks the three low-level steps of QR finder detection on grey images: sorting pixels into
 * dark, light or neither, collecting finder pattern candidates, and testing the timing line
 * between two finders. Images are drawn in colour and reduced by grey_of before they reach the
 * detector. Candidates are compared with positions worked out from the drawing, and pixel classes
 * with a slow, direct version of the same rule.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "barcode/qr/finder_detector.hpp"
#include "selftest/qr_fixture.hpp"

namespace brivanta::barcode {
namespace {

using namespace selftest;

// Takes the green channel alone as the brightness, which is enough for the black and white images
// drawn here.
std::vector<std::uint8_t> grey_of(const image::BgraImage& image) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(image.width) * image.height);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = image.pixels[i * 4 + 1];
    return grey;
}

// A finder pattern (7 × 7 modules: dark ring, light ring, 3 × 3 dark centre) with its top-left
// corner at (x, y), which may lie above the image.
void draw_finder(image::BgraImage& image, std::uint32_t x, std::int64_t y, std::uint32_t module,
                 Bgra dark, Bgra light) {
    for (std::uint32_t row = 0; row < 7; ++row) {
        const std::int64_t top = y + row * module;
        const std::int64_t bottom = top + module;
        // A module row wholly above the image is skipped, and one cut by the edge starts at row 0.
        // With y = −3 and 6-pixel modules, the first module row covers −3 to 2 and is drawn as
        // rows 0 to 2.
        if (bottom <= 0) continue;
        const auto first = static_cast<std::uint32_t>(std::max<std::int64_t>(top, 0));
        for (std::uint32_t column = 0; column < 7; ++column) {
            // The distance to the nearest side of the pattern: 0 is the outer dark ring, 1 the
            // light ring, 2 and 3 the dark centre. Row 1, column 3 gives 1 and is light.
            const std::uint32_t ring = std::min({row, column, 6 - row, 6 - column});
            fill_rect(image, x + column * module, first, module,
                      static_cast<std::uint32_t>(bottom) - first, ring == 1 ? light : dark);
        }
    }
}

TEST(ScanFinderCandidates, FindsEachPatternOnceInItsOwnPolarity) {
    struct Case {
        const char* name;
        std::uint32_t height;
        std::int64_t top; // of the pattern; negative when cut by the top edge
        bool inverted;
        std::size_t want_dark;
        std::size_t want_light;
    };
    constexpr std::uint32_t kModule = 6;
    // With the top at −3, half of the outer ring's upper side remains and the pattern is still
    // found. With the top at −12, both rings are cut off above and the centre starts at image row
    // 0, so no light ring bounds it there and nothing may be reported.
    const Case cases[] = {
        {"dark on light, under 64 rows", 60, 9, false, 1, 0},
        {"dark on light, several bands", 300, 120, false, 1, 0},
        {"light on dark", 300, 120, true, 0, 1},
        {"outer ring cut by the top edge", 120, -3, false, 1, 0},
        {"centre run reaching the top edge", 120, -2 * std::int64_t{kModule}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = blank_image(200, c.height, c.inverted ? kBlack : kWhite);
        draw_finder(image, 60, c.top, kModule, c.inverted ? kWhite : kBlack,
                    c.inverted ? kBlack : kWhite);
        const auto grey = grey_of(image);
        // The last argument is the scale applied to the reported coordinates; 1 keeps them in
        // pixels of the grey image.
        const auto candidates = scan_finder_candidates(grey, image.width, image.height, 1);
        std::size_t dark = 0;
        std::size_t light = 0;
        for (const auto& candidate : candidates) {
            ++(candidate.polarity == QrPolarity::Dark ? dark : light);
            // Seen in many rows and merged into one, centred on the pattern.
            EXPECT_GT(candidate.sightings, 1u);
            // The centre lies 3.5 modules in from the corner: 60 + 3.5 × 6 = 81. No candidate
            // reaches these checks in the case that expects none.
            EXPECT_NEAR(candidate.x, 60 + 3.5 * kModule, 0.5);
            EXPECT_NEAR(candidate.y, static_cast<double>(c.top) + 3.5 * kModule, 1.0);
            EXPECT_NEAR(candidate.module_size, kModule, 1.0);
        }
        EXPECT_EQ(dark, c.want_dark);
        EXPECT_EQ(light, c.want_light);
    }
}

TEST(ScanFinderCandidates, ScalesCoordinatesButNotRows) {
    auto image = blank_image(100, 100, kWhite);
    draw_finder(image, 20, 20, 4, kBlack, kWhite);
    const auto grey = grey_of(image);
    const auto candidates = scan_finder_candidates(grey, image.width, image.height, 4);
    ASSERT_EQ(candidates.size(), 1u);
    // The centre is at 20 + 3.5 × 4 = 34 in the grey image and so at 136 after scaling by 4; the
    // module size of 4 becomes 16 in the same way.
    EXPECT_NEAR(candidates[0].x, 4 * 34.0, 2.0);
    EXPECT_NEAR(candidates[0].module_size, 16.0, 4.0);
    // The row number is not scaled: it still counts rows of the 100-row grey image.
    EXPECT_LT(candidates[0].last_row, 100);
}

TEST(CheckTimingLine, PassesBetweenAFinderPairOfARealCodeOnly) {
    constexpr std::uint32_t kModule = 4;
    constexpr float kOrigin = 40;
    auto image = blank_image(240, 240, kWhite);
    draw_qr(image, "timing line check with a version 3 code", 40, 40, kModule);
    const std::uint32_t modules = encode_qr("timing line check with a version 3 code").size();
    const auto grey = grey_of(image);
    // Places a finder by its centre in modules from the code's top-left corner. Column 3.5 becomes
    // pixel 40 + 3.5 × 4 = 54.
    const auto finder = [&](float column, float row) {
        return FinderCandidate{
            0, kOrigin + column * kModule, kOrigin + row * kModule, kModule, 3, QrPolarity::Dark};
    };
    // The centre of the far finders, 3.5 modules in from the opposite edge. A version 3 code has
    // 29 modules, which gives 25.5, or pixel 142.
    const float far = static_cast<float>(modules) - 3.5f;
    const auto a = finder(3.5f, 3.5f);
    const auto b = finder(far, 3.5f);
    const auto c = finder(3.5f, far);
    struct Case {
        const char* name;
        FinderCandidate a, b, c;
        bool want;
    };
    // The first two finders span the line and the third completes the corner, so swapping the last
    // two switches from the top to the left timing pattern. In the third case the centres are only
    // 10.5 − 3.5 = 7 modules apart.
    const Case cases[] = {
        {"along the top timing pattern", a, b, c, true},
        {"along the left timing pattern", a, c, b, true},
        {"finders closer than 8 modules", a, finder(10.5f, 3.5f), c, false},
        {"line through the quiet zone", b, finder(far + 20, 3.5f), c, false},
        {"no module size", FinderCandidate{}, FinderCandidate{0, 100, 0, 0, 1, QrPolarity::Dark},
         FinderCandidate{0, 0, 100, 0, 1, QrPolarity::Dark}, false},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(check_timing_line(grey, image.width, image.height, t.a, t.b, t.c, 128,
                                    QrPolarity::Dark),
                  t.want);
    }
}

// Rows narrower than the 73-pixel window, as wide as half or all of it, and wider, classified
// against the rule pixel by pixel: the window clipped to the row, its sum added up directly.
TEST(ClassifyRows, FollowsTheClippedWindowRuleAtEveryRowWidth) {
    const std::uint32_t seed = 105;
    std::mt19937 random(seed);
    for (const std::uint32_t width : {1u, 36u, 37u, 72u, 73u, 74u, 150u}) {
        SCOPED_TRACE(width);
        constexpr std::uint32_t kRows = 3;
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * kRows);
        for (auto& value : grey)
            value = static_cast<std::uint8_t>(random() % 256);
        // Prefilled with 9 so that a cell the call did not write can be told from a classified
        // one.
        std::vector<std::uint8_t> classes(grey.size(), 9);
        classify_rows(grey, width, 1, kRows, classes);
        for (std::uint32_t x = 0; x < width; ++x)
            EXPECT_EQ(classes[x], 9) << "row 0 is outside the rows asked for";
        for (std::uint32_t row = 1; row < kRows; ++row) {
            const std::uint8_t* line = grey.data() + static_cast<std::size_t>(row) * width;
            for (std::uint32_t x = 0; x < width; ++x) {
                // The window reaches 36 pixels to each side, 73 in all, and is clipped at the
                // row's ends: at x = 0 of a wide row it holds pixels 0 to 36. The comparison comes
                // before the subtraction because x is unsigned and would wrap round.
                const std::uint32_t begin = x >= 36 ? x - 36 : 0;
                const std::uint32_t end = std::min(width, x + 37);
                std::uint64_t sum = 0;
                for (std::uint32_t i = begin; i < end; ++i)
                    sum += line[i];
                // Compares the pixel with 95 % and 105 % of the window's mean without dividing, so
                // no rounding enters. With a mean of 100, a value of 94 is dark, 106 is light, and
                // 95 and 105 themselves are neither.
                const std::uint64_t scaled = std::uint64_t{line[x]} * (end - begin) * 100;
                const std::uint8_t want = scaled < sum * 95    ? kClassDark
                                          : scaled > sum * 105 ? kClassLight
                                                               : kClassNeither;
                ASSERT_EQ(classes[static_cast<std::size_t>(row) * width + x], want)
                    << "row " << row << ", x " << x << ", seed " << seed;
            }
        }
    }
}

} // namespace
} // namespace brivanta::barcode
