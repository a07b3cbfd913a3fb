/*
 * Pins down how plain text becomes an initial text pin: which strings are refused, how the canvas
 * height follows the measured text, which canvas sizes pass and what a blank canvas holds. The
 * tests that lay text out share a fixture that starts the offscreen Qt application. The size and
 * canvas tests are plain tests without that fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/text/layout.hpp"
#include "pin/text_pin/text_pin_source.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::pin {
namespace {

// Laying text out needs a GUI application for its font database.
class TextPinSourceTest : public ::testing::Test {
protected:
    // Runs once for the suite, before its first test, so the tests share one application.
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

// Gives the empty string for success, so one table column can hold both outcomes.
std::string refusal(const core::Result<InitialTextPin>& made) { return made ? "" : made.error().message().en; }

// Five bytes a line: lines(1000) is 5000 bytes, far below 32 KiB, so only its height can get it
// refused.
std::string lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line\n";
    return text;
}

TEST_F(TextPinSourceTest, RefusesBlankOversizedAndTooTallText) {
    const std::string empty_or_large = "Text pins need non-empty text up to 32 KiB; split it up";
    const std::string too_tall = "Text is too long for one pin; split it up";
    struct Case {
        std::string name;
        std::string text;
        std::string refusal;
    };
    const Case cases[] = {
        {"three spaces", "   ", empty_or_large},
        {"white space of other kinds", "\t\n\u3000", empty_or_large},
        // 32768 bytes pass the size test and only then fail for their height.
        {"exactly 32 KiB", std::string(32768, 'a'), too_tall},
        {"one byte more", std::string(32769, 'a'), empty_or_large},
        {"a thousand short lines", lines(1000), too_tall},
        {"a letter with spaces", " a ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(text_pin_from_text(c.text)), c.refusal) << c.name;
}

TEST_F(TextPinSourceTest, CanvasIsSevenHundredWideAndFollowsTheText) {
    for (const std::string& text : {std::string(" a "), std::string("Lumetra 文字贴图\nsecond line"), lines(40)}) {
        auto made = text_pin_from_text(text);
        ASSERT_TRUE(made) << made.error().message().en;
        EXPECT_EQ(made->width, 700u);
        EXPECT_EQ(made->object.text, text) << "the object keeps the text untrimmed";
        EXPECT_EQ(made->object.style.color, 0x20252Bu);
        EXPECT_EQ(made->object.style.font_size, 22.0F);
        EXPECT_EQ(made->object.style.width, 4.0F) << "other values stay the editor's defaults";
        ASSERT_EQ(made->object.points.size(), 2u);
        EXPECT_EQ(made->object.points[0], (annotation::Point{18, 18}));
        // The text box keeps 18 pixels free at the left, top and bottom, and ends 20 pixels before
        // the right edge (700 - 680).
        EXPECT_EQ(made->object.points[1], (annotation::Point{680, static_cast<float>(made->height) - 18}));

        // Measured independently in a box as tall as the measuring one.
        auto probe = made->object;
        probe.points[1].y = 16300;
        std::uint32_t measured = 0;
        {
            auto layout = annotation::layout_text_annotation(probe);
            ASSERT_TRUE(layout);
            // Rounded up, so that a fraction of a pixel still gets a whole row.
            measured = static_cast<std::uint32_t>(std::ceil(layout->height));
        }
        // 36 is the two 18-pixel margins. A measured height of 100 gives 136; one of 30 gives 66,
        // which is raised to 72.
        EXPECT_EQ(made->height, std::max<std::uint32_t>(measured + 36, 72)) << text;
    }
    EXPECT_EQ(text_pin_from_text(" a ")->height, 72u) << "one short line keeps the smallest canvas";
    EXPECT_GT(text_pin_from_text(lines(40))->height, 72u * 10);
}

TEST(TextPinSize, KeepsSidesAndArea) {
    struct Case {
        std::uint32_t width, height;
        bool ok;
    };
    // A side may reach 65535 but not be zero. The area has its own limit: 6000 x 5333 is
    // 31,998,000 pixels and passes, while one more row makes 32,004,000 and fails.
    const Case cases[] = {{1, 1, true},       {65535, 1, true},     {65536, 1, false}, {1, 0, false},
                          {6000, 5333, true}, {6000, 5334, false}, {0, 7, false}};
    for (const Case& c : cases) {
        const auto checked = check_text_pin_size(c.width, c.height);
        EXPECT_EQ(checked.has_value(), c.ok) << c.width << " x " << c.height;
        if (!checked) {
            EXPECT_EQ(checked.error().message().zh, "文字贴图尺寸无效");
        }
    }
}

TEST(TextPinCanvas, IsOneSolidColourOfTheLook) {
    const auto light = blank_text_pin_canvas(3, 2, true);
    const auto dark = blank_text_pin_canvas(3, 2, false);
    ASSERT_TRUE(light && dark);
    ASSERT_TRUE(light->has_consistent_size() && dark->has_consistent_size());
    // Both canvases are 3 by 2 with four bytes a pixel, so one index serves both. The size checks
    // above have to come first, because the loop relies on them.
    for (std::size_t i = 0; i < light->pixels.size(); i += 4) {
        EXPECT_EQ((std::array{light->pixels[i], light->pixels[i + 1], light->pixels[i + 2], light->pixels[i + 3]}),
                  (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFF}));
        // 0x1D222A as blue, green, red bytes.
        EXPECT_EQ((std::array{dark->pixels[i], dark->pixels[i + 1], dark->pixels[i + 2], dark->pixels[i + 3]}),
                  (std::array<std::uint8_t, 4>{0x2A, 0x22, 0x1D, 0xFF}));
    }
    // A side over 65535 is refused here too, so a caller has to look at the result before using
    // the pixels.
    EXPECT_FALSE(blank_text_pin_canvas(65536, 1, true));
}

}  // namespace
}  // namespace brivanta::pin
