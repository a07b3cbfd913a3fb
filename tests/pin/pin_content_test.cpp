/*
 * Checks the pixel and geometry work behind a pin: turning, flipping and recolouring an image,
 * refilling an existing buffer with new adjustments, sharing pixels between holders, and placing
 * windows on a work area. The adjustment tests compare the production output with a slow per-pixel
 * formula kept here, and the refill tests compare with that output or with known values. The
 * placement tests are tables of windows and work areas with expected positions worked out by hand.
 */
#include <gtest/gtest.h>

#include <random>

#include "pin/content/pin_adjustments.hpp"
#include "pin/content/pin_image_holder.hpp"
#include "pin/content/pin_placement.hpp"
#include "pin/content/pin_refill.hpp"

namespace brivanta::pin {
namespace {

// The same seed gives the same image, so a failure can be repeated. Alpha is random too, which
// lets a test notice when it is changed instead of copied.
image::BgraImage random_image(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    std::mt19937 random(seed);
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    return image;
}

// The formulas, written out independently, for one output pixel.
std::array<std::uint8_t, 4> expected_pixel(const image::BgraImage& base, const WireAdjustments& a, std::uint32_t x_out,
                                           std::uint32_t y_out) {
    // Signed 64-bit values keep the mirrored coordinates and the pixel index free of unsigned
    // wrap-around.
    const std::int64_t w = base.width;
    const std::int64_t h = base.height;
    const bool odd = a.turns % 2 == 1;
    const std::int64_t out_w = odd ? h : w;
    const std::int64_t out_h = odd ? w : h;
    // Flips act on output coordinates before the turn is traced back, so the image is turned first
    // and flipped afterwards.
    const std::int64_t xx = a.flip_x ? out_w - 1 - x_out : x_out;
    const std::int64_t yy = a.flip_y ? out_h - 1 - y_out : y_out;
    // Maps an output position back to its source for 0 to 3 quarter turns. With one turn of a 7 ×
    // 4 image, output (0, 0) reads source (0, 3): the bottom-left pixel moves to the top left, a
    // clockwise turn.
    const std::int64_t sources[4][2] = {{xx, yy}, {yy, h - 1 - xx}, {w - 1 - xx, h - 1 - yy}, {w - 1 - yy, xx}};
    const auto [sx, sy] = sources[a.turns];
    const std::uint8_t* p = &base.pixels[static_cast<std::size_t>((sy * w + sx) * 4)];
    // Inversion comes before brightness, and the division drops the fraction towards zero. For 200
    // with inversion and brightness 10: 255 - 200 = 55, then 55 + 25 = 80.
    const auto value = [&](int v) {
        if (a.invert) v = 255 - v;
        return static_cast<std::uint8_t>(std::clamp(v + a.brightness * 255 / 100, 0, 255));
    };
    if (a.grayscale) {
        // The weights add up to 256, so white stays 255, and the 128 rounds to nearest. Grey is
        // taken from the untouched colours; inversion and brightness then apply to the result.
        const std::uint8_t g = value((29 * p[0] + 150 * p[1] + 77 * p[2] + 128) >> 8);
        return {g, g, g, p[3]};
    }
    return {value(p[0]), value(p[1]), value(p[2]), p[3]};
}

TEST(PinAdjustments, PacksIntoOneWord) {
    const WireAdjustments a{.turns = 3, .flip_x = true, .flip_y = false, .grayscale = true, .invert = true, .brightness = -50};
    const std::uint64_t word = pack_pin_adjustments(a);
    // From the low end: FFCE is -50 as a signed 16-bit number, then one byte each for turns (03),
    // flip_x (01), flip_y (00), grayscale (01) and invert (01).
    EXPECT_EQ(word, 0x0001'0100'0103'FFCEULL);
    EXPECT_EQ(unpack_pin_adjustments(word), a);
    EXPECT_EQ(unpack_pin_adjustments(word | 0xFF00'0000'0000'0000ULL), a);  // the top byte is no field
}

TEST(PinAdjustments, ValueTableFollowsTheFormula) {
    // 10 × 255 / 100 is 25.5, cut to 25; -50 gives -127.5, cut to -127 rather than rounded down to
    // -128.
    EXPECT_EQ(adjustment_value_table(false, 10)[200], 225);        // 10 -> +25
    EXPECT_EQ(adjustment_value_table(false, -50)[200], 73);        // -50 -> -127
    EXPECT_EQ(adjustment_value_table(false, -100)[255], 0);
    // 255 inverts to 0, and full brightness lifts it back to 255.
    EXPECT_EQ(adjustment_value_table(true, 100)[255], 255);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(adjustment_value_table(true, -100)[static_cast<std::size_t>(v)], 0);
}

TEST(PinAdjustments, EveryAdjustmentMatchesTheFormulasOnAnAsymmetricImage) {
    const auto base = random_image(7, 4, 11);
    for (std::uint8_t turns = 0; turns < 4; ++turns) {
        // Covers no flags, each flag alone, both flips together and all four at once. The
        // brightness derived from the value runs from -40 to 65, so both signs occur.
        for (const int flags : {0, 1, 2, 3, 4, 8, 15}) {
            const WireAdjustments a{.turns = turns,
                                    .flip_x = (flags & 1) != 0,
                                    .flip_y = (flags & 2) != 0,
                                    .grayscale = (flags & 4) != 0,
                                    .invert = (flags & 8) != 0,
                                    .brightness = static_cast<std::int16_t>(flags * 7 - 40)};
            SCOPED_TRACE(testing::Message() << "turns " << int(turns) << " flags " << flags);
            auto out = adjust_pin_pixels(base, a);
            ASSERT_TRUE(out);
            // An odd turn swaps the sides. Checking the width first matters because the loops
            // below index by it.
            ASSERT_EQ(out->width, turns % 2 ? 4U : 7U);
            for (std::uint32_t y = 0; y < out->height; ++y) {
                for (std::uint32_t x = 0; x < out->width; ++x) {
                    const auto want = expected_pixel(base, a, x, y);
                    const std::uint8_t* got = &out->pixels[(static_cast<std::size_t>(y) * out->width + x) * 4];
                    ASSERT_TRUE(std::equal(want.begin(), want.end(), got)) << x << "," << y;
                }
            }
        }
    }
}

TEST(PinAdjustments, GreyOfPrimaries) {
    image::BgraImage base;
    base.width = 3;
    base.height = 1;
    // Blue weighs 29, green 150 and red 77. The third pixel gives 290 + 3000 + 2310 = 5600, and
    // (5600 + 128) >> 8 = 22.
    base.pixels = {0, 0, 255, 255, 255, 0, 0, 255, 10, 20, 30, 255};  // red, blue, (B10 G20 R30)
    auto out = adjust_pin_pixels(base, {.grayscale = true});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels[0], 77);
    EXPECT_EQ(out->pixels[4], 29);
    EXPECT_EQ(out->pixels[8], 22);
}

TEST(PinAdjustments, OneAndSixteenWorkersGiveTheSameBytes) {
    // Neither side divides by 16, so the rows cannot be split evenly among sixteen workers; seams
    // and leftover rows must still come out the same.
    const auto base = random_image(1031, 517, 5);
    const WireAdjustments a{.turns = 1, .flip_x = true, .flip_y = false, .grayscale = false, .invert = true, .brightness = 33};
    EXPECT_EQ(adjust_pin_pixels(base, a, 1)->pixels, adjust_pin_pixels(base, a, 16)->pixels);
}

TEST(PinRefill, RewritesALargeBufferInPlace) {
    // Base 40000 x 800 of value 200; the current image was turned once (800 x 40000).
    image::BgraImage base;
    base.width = 40000;
    base.height = 800;
    base.pixels.assign(static_cast<std::size_t>(40000) * 800 * 4, 200);
    // The plan takes the base size, the adjustments now in force and the new ones. Going from one
    // turn to none brings the output back to 40000 × 800.
    auto plan = plan_pin_refill({40000, 800}, {.turns = 1}, {.brightness = 10});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->output, (PixelSize{40000, 800}));
    // Both orientations need the same 128,000,000 bytes, so the buffer can be reused. The filler 7
    // differs from every expected value, which exposes any pixel left unwritten.
    std::vector<std::uint8_t> buffer(base.pixels.size(), 7);
    const auto* address = buffer.data();
    ASSERT_TRUE(refill_pin_pixels(*plan, base.pixels, {800, 40000}, buffer, 4));
    EXPECT_EQ(buffer.data(), address);
    for (std::size_t i = 0; i < buffer.size(); i += 4) {
        ASSERT_EQ(buffer[i], 225);
        ASSERT_EQ(buffer[i + 3], 200);  // alpha copied
    }
}

TEST(PinRefill, MatchesTheBorrowedPathAndRefusesBadBuffers) {
    const auto base = random_image(9, 5, 3);
    const WireAdjustments after{.turns = 3, .flip_x = false, .flip_y = true, .grayscale = true, .invert = false, .brightness = -20};
    // Two turns leave the current image at 9 × 5, while the three turns of the new adjustments
    // produce 5 × 9 in the same number of bytes.
    auto plan = plan_pin_refill({9, 5}, {.turns = 2}, after);
    ASSERT_TRUE(plan);
    std::vector<std::uint8_t> buffer(base.pixels.size(), 0);
    ASSERT_TRUE(refill_pin_pixels(*plan, base.pixels, {9, 5}, buffer));
    EXPECT_EQ(buffer, adjust_pin_pixels(base, after)->pixels);

    // One pixel too short. The filler 9 shows afterwards that a refusal leaves the buffer
    // untouched.
    std::vector<std::uint8_t> short_buffer(base.pixels.size() - 4, 9);
    auto refused = refill_pin_pixels(*plan, base.pixels, {9, 5}, short_buffer);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "贴图重填原始或当前像素尺寸错误");
    EXPECT_TRUE(std::ranges::all_of(short_buffer, [](std::uint8_t b) { return b == 9; }));
    EXPECT_EQ(plan_pin_refill({9, 5}, {}, {.brightness = 101}).error().message().zh, "贴图重填亮度参数越界");
    EXPECT_EQ(plan_pin_refill({0, 5}, {}, {}).error().message().zh, "贴图重填尺寸必须非零");
}

TEST(PinImageHolder, TakesThePixelsOnlyFromTheLastHolder) {
    PinImageHolder shown(random_image(4, 4, 1));
    // The address is kept to prove that taking the pixels moves them out without a copy.
    const auto* pixels = shown.image().pixels.data();
    {
        // A copied holder shares the pixels, so taking is refused and the original stays filled.
        // The end of this scope drops the count to one, which makes the take below possible.
        PinImageHolder preview = shown;
        EXPECT_EQ(shown.holders(), 2U);
        EXPECT_FALSE(shown.take_if_unique());
        EXPECT_TRUE(shown);
    }
    auto taken = shown.take_if_unique();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->pixels.data(), pixels);
    EXPECT_FALSE(shown);
}

TEST(PinPlacement, KeepsThirtyTwoPixelsOnTheWorkArea) {
    struct Case {
        const char* name;
        ScreenRect window;
        ScreenRect work_area;
        std::int32_t want_x;
        std::int32_t want_y;
    };
    // The expected x stays between left + min(32, width) - width and right - 32; where these
    // cross, the lower bound wins. Far left gives 32 - 300 = -268. The last row has bounds 100 and
    // 88 and gets 100. The top may not rise above the work area, so y lies between its top and
    // bottom - 32, with the top winning.
    const Case cases[] = {
        {"inside", {100, 50, 300, 200}, {0, 0, 1920, 1040}, 100, 50},
        {"far right", {1910, 50, 300, 200}, {0, 0, 1920, 1040}, 1888, 50},
        {"far left", {-1000, 50, 300, 200}, {0, 0, 1920, 1040}, -268, 50},
        {"narrow window far left", {-1000, -9, 20, 200}, {0, 0, 1920, 1040}, 0, 0},
        {"below", {10, 5000, 300, 200}, {0, 0, 1920, 1040}, 10, 1008},
        {"work area narrower than 32", {500, 500, 300, 200}, {100, 100, 20, 10}, 88, 100},
        {"narrow window, narrow area", {500, 500, 10, 10}, {100, 100, 20, 10}, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect placed = clamp_pin_placement(c.window, c.work_area, ExactPosition::no);
        EXPECT_EQ(placed.x, c.want_x);
        EXPECT_EQ(placed.y, c.want_y);
        EXPECT_EQ(placed.width, c.window.width);
        // An exact position is returned unchanged, even when the window lies wholly off the work
        // area.
        EXPECT_EQ(clamp_pin_placement(c.window, c.work_area, ExactPosition::yes), c.window);
    }
}

// A pin opened at a point comes up whole on the work area (here one that does not start at 0).
TEST(PinPlacement, APinOpenedAtAPointStaysWholeOnTheWorkArea) {
    // The right edge is 1920 and the bottom 1040, so a 1280 × 720 window can start at (640, 320)
    // at the latest. A window wider than the area is aligned to its left edge, x = 40, and runs
    // over on the right.
    const ScreenRect work{40, 30, 1880, 1010};
    const struct {
        const char* name;
        ScreenRect window;
        std::int32_t want_x;
        std::int32_t want_y;
    } cases[] = {
        {"fits at the point", {100, 50, 1280, 720}, 100, 50},
        {"past the bottom-right corner", {1700, 900, 1280, 720}, 640, 320},
        {"before the top-left corner", {-500, -20, 300, 200}, 40, 30},
        {"wider than the work area", {600, 200, 2000, 100}, 40, 200},
        {"just fits at the far corner", {640, 320, 1280, 720}, 640, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect placed = keep_pin_on_work_area(c.window, work);
        EXPECT_EQ(placed, (ScreenRect{c.want_x, c.want_y, c.window.width, c.window.height}));
    }
}

// A long capture's pin beside its scrolled area: centred on the area across the scroll axis, on
// the work area along it, scaled down to the work area less 32 pixels.
TEST(PinPlacement, LongCapturePinsSitBesideTheirArea) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        bool horizontal;
        ScreenRect source;
        ScreenRect work_area;
        ScreenPoint want;
    };
    // Only the position is returned, so scaling shows through the centring: 400 × 1008 / 3000 is
    // 134 when cut to a whole number. In the clamped rows, -500 + 25 - 100 = -575 becomes 0, and
    // 1000 + 100 - 50 = 1050 becomes 1040 - 100 = 940.
    const Case cases[] = {
        // 400 × 3000 fits at (1040 − 32) / 3000: 134 × 1008, x centred on the area, y on the work area.
        {"vertical", 400, 3000, false, {300, 100, 600, 700}, {0, 0, 1920, 1040}, {300 + (600 - 134) / 2, (1040 - 1008) / 2}},
        // 5000 × 300 fits at (1920 − 32) / 5000: 1888 × 113, y centred on the area.
        {"horizontal", 5000, 300, true, {100, 400, 800, 200}, {0, 0, 1920, 1040}, {16, 400 + (200 - 113) / 2}},
        {"small image stays unscaled", 200, 100, false, {1000, 500, 100, 100}, {0, 0, 1920, 1040}, {950, 470}},
        {"clamped to the work area's start", 200, 100, false, {-500, 200, 50, 50}, {0, 0, 1920, 1040}, {0, 470}},
        {"clamped to its end", 200, 100, true, {0, 1000, 50, 200}, {0, 0, 1920, 1040}, {860, 940}},
        {"on a second monitor", 200, 100, false, {2000, 200, 400, 100}, {1920, 0, 1280, 1000}, {2100, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fit_window_in_work_area(c.width, c.height, c.horizontal, c.source, c.work_area), c.want);
    }
}

}  // namespace
}  // namespace brivanta::pin
