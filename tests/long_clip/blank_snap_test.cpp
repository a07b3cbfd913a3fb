/*
 * Checks the two halves of blank snapping: validate_blank_snap_image finds the middle of each run
 * of at least six lines that hold one identical colour, and snap_to_blank_position picks the
 * nearest of those middles within a tolerance. Test images come from rows_image, which paints a
 * row either in one colour or as noise that cannot pass for blank. The same picture is also turned
 * on its side to show that the flag selects whether rows or columns are the lines.
 */
#include "long_clip/blank_snap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace brivanta::long_clip {
namespace {

// A vertical image of `lines` rows, 7 wide: each row is either noisy (every pixel different) or
// one colour, as `colour_of` says (0 for noise).
image::BgraImage rows_image(std::uint32_t lines, const std::function<std::uint32_t(std::uint32_t)>& colour_of) {
    image::BgraImage out;
    out.width = 7;
    out.height = lines;
    out.pixels.resize(std::size_t{7} * lines * 4);
    for (std::uint32_t y = 0; y < lines; ++y)
        for (std::uint32_t x = 0; x < 7; ++x) {
            const std::uint32_t c = colour_of(y);
            // For the 40 rows used here the sum stays at or below 937,215, under 24 bits, so it
            // does not reach the alpha byte and every noisy pixel stays opaque. Zero is taken as
            // the mark for noise, so a fully transparent black band cannot be asked for.
            const std::uint32_t v = c ? c : 0xFF000000u | (y * 7919u + x * 104729u);
            std::memcpy(out.pixels.data() + (std::size_t{y} * 7 + x) * 4, &v, 4);
        }
    return out;
}

TEST(BlankSnap, GapMiddlesOfSixLinesOrMore) {
    constexpr std::uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u, clear_white = 0x00FFFFFFu;
    struct Case {
        const char* what;
        std::function<std::uint32_t(std::uint32_t)> colour_of;
        std::vector<std::uint32_t> positions;
    };
    // A middle is (first + end) / 2 with the end exclusive: rows 20 to 29 give (20 + 30) / 2 = 25.
    // The band at the very end has no different row after it, so the scan must close the last run
    // itself: (34 + 40) / 2 = 37. Touching bands of two colours stay two runs, with middles 10 and
    // 19.
    const Case cases[] = {
        {"a 10-row white band", [](std::uint32_t y) { return y >= 20 && y < 30 ? white : 0; }, {25}},
        {"a 5-row band", [](std::uint32_t y) { return y >= 20 && y < 25 ? white : 0; }, {}},
        {"a 6-row band at the very end", [](std::uint32_t y) { return y >= 34 ? white : 0; }, {37}},
        {"white then black", [](std::uint32_t y) { return y >= 5 && y < 15 ? white : y >= 15 && y < 23 ? black : 0; }, {10, 19}},
        // Alpha counts: white rows of two alphas are two runs of 4, neither long enough.
        {"alpha splits a run", [](std::uint32_t y) { return y >= 5 && y < 9 ? white : y >= 9 && y < 13 ? clear_white : 0; }, {}},
    };
    for (const Case& c : cases) {
        const auto positions = validate_blank_snap_image(rows_image(40, c.colour_of), false);
        ASSERT_TRUE(positions) << c.what;
        EXPECT_EQ(*positions, c.positions) << c.what;
    }
    // Sideways, the columns are the lines: the transposed 10-row band gives the same middle.
    const image::BgraImage tall = rows_image(40, cases[0].colour_of);
    image::BgraImage wide;
    wide.width = 40;
    wide.height = 7;
    wide.pixels.resize(tall.pixels.size());
    for (std::uint32_t y = 0; y < 40; ++y)
        for (std::uint32_t x = 0; x < 7; ++x)
            std::memcpy(wide.pixels.data() + (std::size_t{x} * 40 + y) * 4, tall.pixels.data() + (std::size_t{y} * 7 + x) * 4, 4);
    EXPECT_EQ(validate_blank_snap_image(wide, true).value(), std::vector<std::uint32_t>{25});
    // Read by rows, each of the 7 lines crosses both the noise and the white band, so none is
    // blank.
    EXPECT_EQ(validate_blank_snap_image(wide, false).value(), std::vector<std::uint32_t>{});
}

TEST(BlankSnap, RefusesBrokenImages) {
    image::BgraImage empty;
    EXPECT_EQ(validate_blank_snap_image(empty, false).error().message().zh, "空白吸附图片尺寸不能为空");
    image::BgraImage huge;
    // With four bytes a pixel this size exceeds 64 bits. The buffer is empty as well, so the
    // expected message also shows that the size is checked before the buffer length.
    huge.width = 0xFFFFFFFFu;
    huge.height = 0xFFFFFFFFu;
    EXPECT_EQ(validate_blank_snap_image(huge, false).error().message().zh, "空白吸附图片尺寸溢出");
    image::BgraImage short_buffer;
    short_buffer.width = 3;
    short_buffer.height = 2;
    // 3 × 2 pixels need 24 bytes; this is one short.
    short_buffer.pixels.resize(23);
    EXPECT_EQ(validate_blank_snap_image(short_buffer, false).error().message().zh, "空白吸附图片像素长度与尺寸不符");
}

TEST(BlankSnap, NearestWithinToleranceSmallerOnATie) {
    const std::vector<std::uint32_t> positions{95, 106, 300};
    struct Case {
        double value, tolerance;
        std::optional<std::uint32_t> snapped;
    };
    // 100.5 lies 5.5 from both 95 and 106, so tolerance 6 gives the smaller and tolerance 5 gives
    // nothing. The limit is inclusive: tolerance 0 still accepts an exact hit on 106. A NaN value
    // or an infinite tolerance gives no snap, even though 95 is only 5 away from 100.
    const Case cases[] = {
        {100.5, 6, 95},  {100.5, 5, std::nullopt}, {104.0, 6, 106}, {106.0, 0, 106},
        {0.0, 1e9, 95},  {1e9, 1e12, 300},        {100.0, -0.0, std::nullopt},
        {100.0, -1, std::nullopt}, {NAN, 10, std::nullopt}, {100.0, INFINITY, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(snap_to_blank_position(positions, c.value, c.tolerance), c.snapped) << c.value << " ± " << c.tolerance;
    EXPECT_EQ(snap_to_blank_position({}, 5, 5), std::nullopt);
}

}  // namespace
}  // namespace brivanta::long_clip
