/*
 * Builds palettes from small colour histograms and checks the colour table, the lookup from 15-bit
 * colour keys to palette indices, and the refusals. Colours go into a histogram with optional
 * counts, the histogram is moved into the builder, and the palette that comes back serves later
 * mappings. The progress callback can stop the build by returning false.
 */
#include "gif_codec/palette.hpp"

#include <gtest/gtest.h>

namespace gif_codec {
namespace {

const GifProgress kGoOn = [](float) { return true; };

TEST(GifPalette, OneBinGivesOneColourAndAZeroLookup) {
    ColorHistogram h;
    h.add({201, 90, 17});
    // Red 201 and 203 both give 25 without their low three bits, and the other channels agree
    // likewise. The red average is (404 + 1) / 2 = 202.
    h.add({203, 91, 18});  // same 15-bit key; the average rounds halves up
    const auto palette = build_gif_palette(std::move(h), 256, kGoOn);
    ASSERT_TRUE(palette.has_value());
    EXPECT_EQ(palette->color_count, 1u);
    EXPECT_EQ(palette->color_table[0], 202);
    EXPECT_EQ(palette->color_table[1], 91);
    EXPECT_EQ(palette->color_table[2], 18);  // (35 + 1) / 2
    for (std::size_t i = 3; i < 768; ++i) ASSERT_EQ(palette->color_table[i], 0);
    for (const auto index : palette->lookup) ASSERT_EQ(index, 0);
}

TEST(GifPalette, OneColourIsTheWeightedAverage) {
    ColorHistogram h;
    h.add({0, 0, 0}, 3);
    h.add({200, 100, 40}, 1);
    const auto palette = build_gif_palette(std::move(h), 1, kGoOn);
    ASSERT_TRUE(palette.has_value());
    // (3·0 + 200 + 2) / 4 = 50, (100 + 2) / 4 = 25, (40 + 2) / 4 = 10
    EXPECT_EQ(palette->color_table[0], 50);
    EXPECT_EQ(palette->color_table[1], 25);
    EXPECT_EQ(palette->color_table[2], 10);
}

TEST(GifPalette, FewerBinsThanColoursKeepEveryBinExactly) {
    ColorHistogram h;
    std::vector<Rgb> colors;
    for (int i = 0; i < 10; ++i) {
        // Each channel is a multiple of 8, so dropping the low three bits loses nothing, and red
        // steps by 24, so the ten colours fall in ten different bins.
        const Rgb c{static_cast<std::uint8_t>(i * 24), static_cast<std::uint8_t>(240 - i * 16),
                    static_cast<std::uint8_t>((i * 77) % 256 & 0xF8)};
        colors.push_back(c);
        h.add(c, 1 + static_cast<std::uint64_t>(i) * 5);
    }
    const auto palette = build_gif_palette(std::move(h), 64, kGoOn);
    ASSERT_TRUE(palette.has_value());
    EXPECT_EQ(palette->color_count, 10u);
    // The lookup also covers keys that were never added; none may point past the tenth entry.
    for (const auto index : palette->lookup) ASSERT_LT(index, 10);
    for (const Rgb& c : colors) {
        // The order of the entries is left open, so each colour is found through its index.
        const std::size_t i = palette_index_of(*palette, c);
        EXPECT_EQ(palette->color_table[3 * i], c.r);
        EXPECT_EQ(palette->color_table[3 * i + 1], c.g);
        EXPECT_EQ(palette->color_table[3 * i + 2], c.b);
    }
}

TEST(GifPalette, TwoEntriesAlwaysSplitWhateverTheirCounts) {
    ColorHistogram h;
    h.add({8, 16, 24}, 1);
    // A weight of 100 against 1 must not absorb the rarer colour while an entry is free.
    h.add({240, 128, 64}, 100);
    const auto palette = build_gif_palette(std::move(h), 2, kGoOn);
    ASSERT_TRUE(palette.has_value());
    EXPECT_EQ(palette->color_count, 2u);
}

TEST(GifPalette, UnsampledKeysMapToTheirOwnWidenedColour) {
    ColorHistogram h;
    h.add({0, 0, 0}, 50);
    h.add({255, 255, 255}, 1);
    h.add({250, 0, 0}, 1);
    const auto palette = build_gif_palette(std::move(h), 3, kGoOn);
    ASSERT_TRUE(palette.has_value());
    const std::size_t white = palette->lookup[0x7FFF];
    EXPECT_EQ(palette->color_table[3 * white], 255);
    EXPECT_EQ(palette->color_table[3 * white + 1], 255);
    // Key of (31, 1, 0) widens to (255, 8, 0): nearest is the red entry.
    const std::size_t reddish = palette->lookup[(31 << 10) | (1 << 5)];
    EXPECT_EQ(palette->color_table[3 * reddish], 250);
}

TEST(GifPalette, RefusalsAndCancellation) {
    EXPECT_EQ(build_gif_palette(ColorHistogram{}, 8, kGoOn).error(), "录屏没有可生成调色板的画面");
    // The values just outside the accepted range of 1 to 256.
    for (const std::uint64_t n : {0ull, 257ull}) {
        ColorHistogram h;
        h.add({1, 2, 3});
        EXPECT_EQ(build_gif_palette(std::move(h), n, kGoOn).error(), "GIF 调色颜色数必须在 1 到 256 之间");
    }
    ColorHistogram h;
    h.add({1, 2, 3});
    h.add({100, 2, 3});
    std::vector<float> seen;
    // Refuses at exactly 1.0, so the build must report completion and still heed a refusal there.
    const auto only_one_cancels = [&seen](float f) {
        seen.push_back(f);
        return f != 1.0f;
    };
    EXPECT_EQ(build_gif_palette(std::move(h), 2, only_one_cancels).error(), kCancelledText);
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
}

TEST(GifPalette, MapsKeysThroughTheLookup) {
    ColorHistogram h;
    h.add({0, 0, 0});
    h.add({255, 0, 0});
    const auto palette = build_gif_palette(std::move(h), 2, kGoOn);
    ASSERT_TRUE(palette.has_value());
    // 31 << 10 is full red; 0x7FFF is white, which was never added but must still map through the
    // lookup.
    const std::vector<std::uint16_t> keys{0, 31 << 10, 0, 0x7FFF};
    const auto indices = map_keys_to_indices(*palette, keys);
    ASSERT_EQ(indices.size(), 4u);
    EXPECT_NE(indices[0], indices[1]);
    EXPECT_EQ(indices[0], indices[2]);
    EXPECT_EQ(indices[3], palette->lookup[0x7FFF]);
}

}  // namespace
}  // namespace gif_codec
