/*
 * Draws synthetic video frames and reads single pixels back, pinning the drawing rules at
 * coordinates worked out by hand. A source is built for a size, a frame is rendered by index, and
 * four of its bytes are packed into one value to compare with the colour constants. Bitmap text is
 * also drawn alone into small zeroed buffers, where clipping shows. The last test covers frame
 * times and their conversion to hundred-nanosecond units.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cli_heavy/media_timestamps.hpp"
#include "cli_heavy/synthetic_codec_frames.hpp"

namespace brivanta::cli_heavy {
namespace {

using std::chrono::nanoseconds;

std::uint32_t pixel(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
    // The row offset is widened before the multiplication, and each byte before its shift. The
    // first byte becomes the lowest, so bytes 1E 1E BE FF read as 0xFFBE1E1E, the red square.
    const std::size_t at = (std::size_t{y} * width + x) * 4;
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

SyntheticCodecSource source(std::uint32_t width, std::uint32_t height) {
    auto built = SyntheticCodecSource::build({"case", width, height, width, height, 90, 8'000'000});
    EXPECT_TRUE(built);
    return std::move(*built);
}

// kEven and kOdd follow the parity of the cell's two indices added: (1900, 130) lies in cell 1900
// div 96 = 19, 130 div 40 = 3, and 22 is even.
constexpr std::uint32_t kGrid = 0xFF4B4B4B, kOdd = 0xFF2C2C2C, kEven = 0xFF262626, kBar = 0xFF235FA0,
                        kLabel = 0xFFF5F5F5, kFiller = 0xFFDCDCDC;

// Each expected colour follows from the drawing rules by hand: the cell parity (y div 40 +
// x div 96), the squares' corners, the bar's columns (96 + 13 i mod (w − 280)) and rows.
TEST(SyntheticCodecFrames, TheFirstFullHdFrameHasItsGridSquaresBarAndLabelWhereTheRulesPutThem) {
    auto frames = source(1920, 1080);
    const auto frame = frames.render_frame(0);
    struct Case {
        std::uint32_t x, y, colour;
        const char* what;
    };
    const Case cases[] = {
        {1900, 130, kEven, "cell (19, 3)"},
        {1800, 130, kOdd, "cell (18, 3)"},
        {1824, 130, kGrid, "column 1824 is a grid line"},
        {500, 50, 0xFF1C1C1C, "the title band between its two lines"},
        {8, 8, 0xFFBE1E1E, "red square, top left"},
        {1911, 79, 0xFF28A023, "green square, its far corner"},
        {1912, 8, 0xFF1C1C1C, "right of the green square: the title band"},
        {8, 1000, 0xFF1E2DB9, "blue square, bottom left"},
        {1911, 1071, 0xFFBEBE23, "yellow square, its far corner"},
        {1840, 1072, kOdd, "below the yellow square: cell (19, 26)"},
        {96, 720, kBar, "the bar's first column and row"},
        {95, 720, kGrid, "left of the bar: row 720 is a grid line"},
        {239, 783, kBar, "the bar's last column and row"},
        {240, 783, kOdd, "right of the bar: cell (2, 19)"},
        {104, 742, kLabel, "the F of FRAME 000"},
    };
    for (const auto& c : cases) EXPECT_EQ(pixel(frame, 1920, c.x, c.y), c.colour) << c.what;
}

TEST(SyntheticCodecFrames, TheBarMovesThirteenPixelsAFrameAndWrapsBeforeTheMargin) {
    auto frames = source(797, 531);
    const auto frame = frames.render_frame(14);  // d = 182 mod 517: columns 278-421, rows 354-417
    EXPECT_EQ(pixel(frame, 797, 278, 354), kBar);
    EXPECT_EQ(pixel(frame, 797, 421, 417), kBar);
    EXPECT_NE(pixel(frame, 797, 277, 354), kBar);
    EXPECT_NE(pixel(frame, 797, 422, 417), kBar);
    // The bar is 144 × 64 pixels and its top row is two thirds down: 531 × 2 / 3 = 354, so 417 is
    // its last row.
    EXPECT_NE(pixel(frame, 797, 421, 418), kBar);
    // Seven filler lines for 531 rows: the last at row 384, none at 424.
    EXPECT_EQ(pixel(frame, 797, 96, 384), kFiller);
    // Column 96 is itself a grid line, so kGrid here means that no filler text was drawn over it.
    EXPECT_EQ(pixel(frame, 797, 96, 424), kGrid);
}

TEST(SyntheticCodecFrames, ThreeDigitsAreTheLabelsLeastWidthAndFramesRepeatExactly) {
    auto frames = source(1920, 1080);
    // Frame 1000: d = 13000 mod 1640 = 1520, label at x 1624; its tenth character, the last "0",
    // starts at 1624 + 12 × 9 and its top row lights columns 1 to 3.
    const auto thousand = frames.render_frame(1000);
    EXPECT_EQ(pixel(thousand, 1920, 1624 + 108 + 2, 742), kLabel);
    // The copy keeps frame 5 apart from what later renders write. Its two iterators come from two
    // calls, so they form one range only if both calls return views of the same storage.
    const std::vector<std::uint8_t> five(frames.render_frame(5).begin(), frames.render_frame(5).end());
    (void)frames.render_frame(9);
    const auto again = frames.render_frame(5);
    EXPECT_TRUE(std::equal(five.begin(), five.end(), again.begin(), again.end()));
}

TEST(SyntheticCodecFrames, TextIsClippedAtTheEdgeAndUnknownCharactersLeaveEmptyCells) {
    std::vector<std::uint8_t> pixels(20 * 10 * 4, 0);
    draw_bitmap_text(pixels, 20, 0, 0, "AaA", 1, 0xFF010203);
    // 'a' draws nothing in cell 1 (x 6-10); the second 'A' lights x 13-15 of its top row.
    for (std::uint32_t x = 6; x <= 10; ++x) EXPECT_EQ(pixel(pixels, 20, x, 0), 0u) << x;
    for (std::uint32_t x = 13; x <= 15; ++x) EXPECT_EQ(pixel(pixels, 20, x, 0), 0xFF010203u) << x;
    EXPECT_EQ(pixel(pixels, 20, 12, 0), 0u);

    // The first Z covers columns 6 to 10 of a buffer 10 wide. Without clipping, column 10 of row 0
    // would land in column 0 of row 1.
    std::vector<std::uint8_t> narrow(10 * 8 * 4, 0);
    draw_bitmap_text(narrow, 10, 6, 0, "ZZ", 1, 0xFFFFFFFF);
    for (std::uint32_t x = 6; x <= 9; ++x) EXPECT_EQ(pixel(narrow, 10, x, 0), 0xFFFFFFFFu) << x;
    EXPECT_EQ(pixel(narrow, 10, 9, 1), 0u);  // the Z's second row lies at column 10, past the edge
    EXPECT_EQ(pixel(narrow, 10, 6, 6), 0xFFFFFFFFu);
}

TEST(SyntheticCodecFrames, ASourcePastSixtyFourMebibytesOfBudgetIsRefused) {
    // 2048 × 2048 pixels at 16 bytes each are 67108864, exactly 64 MiB, and still accepted. One
    // more column gives 2049 × 2048 × 16 = 67141632, the figure in the message.
    EXPECT_TRUE(SyntheticCodecSource::build({"max", 2048, 2048, 2048, 2048, 1, 1}));
    const auto refused = SyntheticCodecSource::build({"over", 2049, 2048, 2049, 2048, 1, 1});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "合成素材缓冲预算 67141632 超过 64 MiB");
    // At width 280 the bar's travel, taken modulo w − 280, would have a modulus of zero.
    EXPECT_FALSE(SyntheticCodecSource::build({"narrow", 280, 200, 280, 200, 1, 1}));
}

TEST(MediaTimestamps, ThirtyFramesASecondTruncateAndHundredNanosecondUnitsDropTheRest) {
    std::vector<nanoseconds> times;
    frame_times_30fps(0, 90, times);
    ASSERT_EQ(times.size(), 90u);
    EXPECT_EQ(times[0], nanoseconds(0));
    EXPECT_EQ(times[1], nanoseconds(33'333'333));
    // Frame 30 must fall on the whole second: adding up the truncated step instead would give 30 ×
    // 33333333 = 999999990.
    EXPECT_EQ(times[30], nanoseconds(1'000'000'000));
    EXPECT_EQ(times[89], nanoseconds(2'966'666'666));
    std::vector<nanoseconds> appended{nanoseconds(7)};
    // The end index is excluded, so this appends frames 31 and 32 behind the time already in the
    // vector.
    frame_times_30fps(31, 33, appended);
    EXPECT_EQ(appended, (std::vector<nanoseconds>{nanoseconds(7), nanoseconds(1'033'333'333), nanoseconds(1'066'666'666)}));

    EXPECT_EQ(durations_to_hns({nanoseconds(250), nanoseconds(33'333'333), nanoseconds(99)}),
              (std::vector<std::int64_t>{2, 333'333, 0}));
    EXPECT_TRUE(durations_to_hns({}).empty());
}

}  // namespace
}  // namespace brivanta::cli_heavy
