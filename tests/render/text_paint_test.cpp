/*
 * Checks two steps of text painting on small inputs. squared_distance_pass must give, for each
 * position in a row, the least squared distance plus sample value over all sources.
 * paint_text_coverage must turn coverage bytes into four-byte pixels, with the outline and
 * background following the object's style and tool.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/text_paint.hpp"

namespace brivanta::render {
namespace {

annotation::AnnotationObject text_object(annotation::Tool tool = annotation::Tool::Text) {
    annotation::AnnotationObject object = annotation::new_annotation_object(tool, {0, 0}, {});
    object.points.push_back({4, 4});
    object.text = "a";
    object.style.color = 0x102030;
    return object;
}

TEST(TextPaint, DistancePassMatchesBruteForce) {
    const unsigned seed = 5;
    std::mt19937 random(seed);
    for (int round = 0; round < 50; ++round) {
        std::vector<float> samples(17);
        // About a third of the samples hold 1e12, which marks a position without a source. The
        // others are whole numbers below 40, so sums stay at most 16 × 16 + 39 = 295, exact in
        // float, and results can be compared for equality.
        for (auto& s : samples) s = random() % 3 == 0 ? 1e12F : static_cast<float>(random() % 40);
        std::vector<float> got(samples.size());
        squared_distance_pass(samples, got);
        for (std::size_t q = 0; q < samples.size(); ++q) {
            float want = 1e12F;
            for (std::size_t p = 0; p < samples.size(); ++p) {
                if (samples[p] >= 1e12F) continue;
                const float d = static_cast<float>(q) - static_cast<float>(p);
                want = std::min(want, d * d + samples[p]);
            }
            ASSERT_EQ(got[q], want) << "seed " << seed << " round " << round;
        }
    }
}

TEST(TextPaint, ColoursCoverage) {
    const image::PixelRect region{0, 0, 2, 2};
    const std::vector<std::uint8_t> coverage{0, 255, 128, 0};
    const auto plain = paint_text_coverage(text_object(), region, coverage);
    EXPECT_EQ(std::vector<std::uint8_t>(plain.pixels.begin(), plain.pixels.begin() + 4), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // Bytes run blue, green, red, alpha, so colour 0x102030 is stored as 0x30, 0x20, 0x10.
    EXPECT_EQ(std::vector<std::uint8_t>(plain.pixels.begin() + 4, plain.pixels.begin() + 8),
              (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 255}));
    // Byte 11 is the alpha of the third pixel, which takes its coverage of 128 unchanged.
    EXPECT_EQ(plain.pixels[11], 128);

    auto outlined = text_object();
    outlined.style.text.outline = true;
    outlined.style.text.outline_width = 0;
    outlined.style.text.outline_color = 0xFFFFFF;
    const auto edge = paint_text_coverage(outlined, region, coverage);
    EXPECT_EQ(edge.pixels[3], 0);     // no ink, no outline at width 0
    EXPECT_EQ(edge.pixels[7], 255);

    auto boxed = text_object(annotation::Tool::Watermark);
    boxed.style.text.background = true;
    const auto watermark = paint_text_coverage(boxed, region, std::vector<std::uint8_t>(4, 0));
    for (const auto byte : watermark.pixels) EXPECT_EQ(byte, 0);  // a watermark never gets a box
    // Only the tool changes here. Coverage is zero throughout, so any alpha found below must come
    // from the background box.
    boxed.tool = annotation::Tool::Text;
    const auto text = paint_text_coverage(boxed, region, std::vector<std::uint8_t>(4, 0));
    EXPECT_GT(text.pixels[3], 0);
}

}  // namespace
}  // namespace brivanta::render
