/*
 * Checks the watermark options first by themselves, then by painting on a solid picture. The
 * option cases compare the English error text, with an empty string for accepted input. The
 * painting test compares the result with an untouched copy pixel by pixel, so it depends on the
 * direction of the blend and not on exact glyph shapes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/offscreen_qt.hpp"
#include "tools/watermark.hpp"

namespace brivanta::tools {
namespace {

// One message covers size, colour and opacity, so the cases below that expect it differ in just
// one of the three.
const std::string kRange = "Watermark size must be 1–256, color must be RGB, and opacity must be 0–100%";

image::BgraImage filled(std::uint32_t width, std::uint32_t height, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    for (std::uint32_t i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {b, g, r, 255});
    return image;
}

TEST(Watermark, ChecksTextSizeColourAndOpacity) {
    std::string longest;
    // This character takes three bytes in UTF-8, so the text is 12288 bytes long yet exactly at
    // the limit: characters are counted, not bytes.
    for (int i = 0; i < 4096; ++i) longest += "水";
    struct Case {
        WatermarkOptions options;
        std::string message;  // empty: accepted
    };
    // The 4097 spaces get the length message although they are blank, so length is checked before
    // blankness. 0xFF000000 has bits above the 24 of RGB. The last case shows that size 1 and
    // opacity 0 are still within range.
    const std::vector<Case> cases = {
        {{longest, 28, 0, 0.5F}, ""},
        {{longest + " ", 28, 0, 0.5F}, "Watermark text must not exceed 4096 characters"},
        {{std::string(4097, ' '), 28, 0, 0.5F}, "Watermark text must not exceed 4096 characters"},
        {{" \t\n\r\n ", 28, 0, 0.5F}, "Enter text when the watermark is enabled"},
        {{"ok", 0.5F, 0, 0.5F}, kRange},
        {{"ok", 257, 0, 0.5F}, kRange},
        {{"ok", 28, 0xFF000000, 0.5F}, kRange},
        {{"ok", 28, 0, 1.01F}, kRange},
        {{"ok", NAN, 0, 0.5F}, kRange},
        {{"ok", 1, 0xFFFFFF, 0}, ""},
    };
    for (const Case& c : cases) {
        const auto checked = check_watermark_options(c.options);
        EXPECT_EQ(checked ? "" : checked.error().message().en, c.message) << c.options.text.size();
    }
}

TEST(Watermark, PaintsTheColourOverTheImageAndNothingAtOpacityZero) {
    // Qt has to be running before text is drawn.
    testing::start_offscreen_qt();
    const image::BgraImage source = filled(240, 160, 220, 160, 40);
    image::BgraImage untouched = source;
    ASSERT_TRUE(apply_watermark(untouched, {"Lumetra", 32, 0xC81E5A, 0}, kToolWindowLimits, {}));
    EXPECT_EQ(untouched.pixels, source.pixels);

    image::BgraImage marked = source;
    ASSERT_TRUE(apply_watermark(marked, {"Lumetra", 32, 0xC81E5A, 0.8F}, kToolWindowLimits, {}));
    std::size_t changed = 0;
    // Four bytes make one pixel, in the order blue, green, red, alpha.
    for (std::size_t i = 0; i < marked.pixels.size(); i += 4) {
        if (std::equal(marked.pixels.begin() + static_cast<long>(i), marked.pixels.begin() + static_cast<long>(i) + 4,
                       source.pixels.begin() + static_cast<long>(i))) {
            continue;
        }
        ++changed;
        // A blend of the background (B 220, G 160, R 40) toward the colour (B 90, G 30, R 200):
        // blue and green only fall, red only rises, and the image stays opaque.
        EXPECT_LE(marked.pixels[i], 220);
        EXPECT_GE(marked.pixels[i], 90);
        EXPECT_LE(marked.pixels[i + 1], 160);
        EXPECT_GE(marked.pixels[i + 1], 30);
        EXPECT_GE(marked.pixels[i + 2], 40);
        EXPECT_LE(marked.pixels[i + 2], 200);
        EXPECT_EQ(marked.pixels[i + 3], 255);
    }
    // Without this the loop would also pass on a picture that was never painted.
    EXPECT_GT(changed, 100u);
}

}  // namespace
}  // namespace brivanta::tools
