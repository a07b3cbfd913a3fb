/*
 * Checks how frames of four-byte pixels are scaled down and turned into colour statistics. A
 * FrameScaler assigns each output pixel a span of source columns and rows, and the pixel's colour
 * is the average over that rectangle. Histogram sampling and key computation both build on these
 * averages, and must count the same samples. Key computation can also be cancelled between rows.
 */
#include "gif_codec/pixels.hpp"

#include <gtest/gtest.h>

namespace gif_codec {
namespace {

using Spans = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A B, G, R, X frame whose channels differ per pixel: R from x, G from y, B from both.
std::vector<std::uint8_t> ramp_frame(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 3 + y * 5);
            // Values wrap past 255 in tall frames: row 23 gives 254 and row 24 gives 265 - 256 =
            // 9.
            p[1] = static_cast<std::uint8_t>(y * 11 + 1);
            p[2] = static_cast<std::uint8_t>(x * 7 + 2);
            p[3] = 0xEE;
        }
    return frame;
}

TEST(FrameScaler, SpansCoverEverySourcePixelAndMayShareOne) {
    const FrameScaler wide({10, 2}, {4, 5});
    // Ends are exclusive; starts round down and ends round up. Output column 1 covers 2.5 to 5,
    // hence {2, 5}, and shares source column 2 with its neighbour.
    EXPECT_EQ(wide.x_spans(), (Spans{{0, 3}, {2, 5}, {5, 8}, {7, 10}}));
    EXPECT_EQ(wide.y_spans(), (Spans{{0, 1}, {0, 1}, {0, 2}, {1, 2}, {1, 2}}));
}

TEST(FrameScaler, AveragesTruncateOverTheSpanRectangle) {
    const std::uint32_t w = 10, h = 2;
    const auto frame = ramp_frame(w, h);
    const FrameScaler scaler({w, h}, {4, 5});
    // Output (1, 2): source columns 2..4, rows 0..1, computed here independently.
    std::uint32_t r = 0, g = 0, b = 0;
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 2; x < 5; ++x) {
            b += x * 3 + y * 5;
            g += y * 11 + 1;
            r += x * 7 + 2;
        }
    const Rgb c = sample_scaled_color(scaler, frame, 1, 2);
    // Three columns by two rows make 6 pixels. Green sums to 39, and 39 / 6 = 6.5 must come out as
    // 6, not 7.
    EXPECT_EQ(c, (Rgb{static_cast<std::uint8_t>(r / 6), static_cast<std::uint8_t>(g / 6), static_cast<std::uint8_t>(b / 6)}));
}

TEST(FrameScaler, HistogramSamplesEveryFourthAndTheLastColumnAndRow) {
    const std::uint32_t w = 5, h = 5;
    const auto frame = ramp_frame(w, h);
    const FrameScaler scaler({w, h}, {w, h});
    ColorHistogram histogram;
    sample_frame_histogram(scaler, histogram, frame);
    std::uint64_t total = 0;
    for (const auto& bin : histogram.bins) total += bin.count;
    // Columns 0 (×1) and 4 (×2), rows likewise: (1 + 2)² samples.
    EXPECT_EQ(total, 9u);
    const Rgb corner = sample_scaled_color(scaler, frame, 4, 4);
    EXPECT_EQ(histogram.bins[color_key(corner)].count, 4u);

    ColorHistogram one;
    const std::vector<std::uint8_t> single{10, 20, 30, 0};
    sample_frame_histogram(FrameScaler({1, 1}, {1, 1}), one, single);
    // The single column is both a fourth column and the last one, so it counts twice, as does the
    // row: 2 * 2 = 4.
    EXPECT_EQ(one.bins[color_key({30, 20, 10})].count, 4u);
}

TEST(FrameScaler, KeysAddTheSameSamplesAndStopOnCancel) {
    const std::uint32_t w = 9, h = 40;
    const auto frame = ramp_frame(w, h);
    const FrameScaler scaler({w, h}, {6, 20});
    ColorHistogram sampled, keyed;
    sample_frame_histogram(scaler, sampled, frame);
    const auto keys = compute_frame_keys(scaler, keyed, frame, [] { return true; });
    ASSERT_TRUE(keys.has_value());
    ASSERT_EQ(keys->size(), 6u * 20u);
    // Keys run row by row: index 7 is 1 * 6 + 1, the output pixel (1, 1).
    EXPECT_EQ((*keys)[7], color_key(sample_scaled_color(scaler, frame, 1, 1)));
    for (std::size_t i = 0; i < kColorKeys; ++i) ASSERT_EQ(sampled.bins[i].count, keyed.bins[i].count);

    int checks = 0;
    ColorHistogram cancelled;
    // Unscaled, the frame has 40 output rows, enough to reach the check at row 32; the 20-row
    // scaler would stop checking after row 16.
    const auto stopped = compute_frame_keys(FrameScaler({w, h}, {w, h}), cancelled, frame, [&checks] { return ++checks < 3; });
    EXPECT_EQ(stopped.error(), kCancelledText);
    EXPECT_EQ(checks, 3);  // rows 0, 16, then 32 refused
}

}  // namespace
}  // namespace gif_codec
