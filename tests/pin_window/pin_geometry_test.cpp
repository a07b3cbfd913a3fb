/*
 * Checks that a change of adjustments which amounts to a mirror is carried out on the pixels
 * already shown, while other changes go back to the original picture. Planning comes first and
 * yields a mirror plan, a request to reprocess, or an error for impossible sizes. The plan is then
 * applied in place to a buffer whose size must agree with it. Full processing of the original
 * serves as the reference for the mirrored result.
 */
#include <gtest/gtest.h>

#include <variant>

#include "pin/content/pin_adjustments.hpp"
#include "pin_window/pin_geometry.hpp"

namespace brivanta::pin_window {
namespace {

// 5 × 3 pixels, each unlike every other, so a mirror or a turn shows in every byte.
image::BgraImage asymmetric_image() {
    image::BgraImage image;
    image.width = 5;
    image.height = 3;
    image.pixels.resize(5 * 3 * 4);
    for (std::size_t i = 0; i < 15; ++i) {
        image.pixels[i * 4 + 0] = static_cast<std::uint8_t>(i * 7 + 1);
        image.pixels[i * 4 + 1] = static_cast<std::uint8_t>(i * 13 + 2);
        image.pixels[i * 4 + 2] = static_cast<std::uint8_t>(200 - i * 3);
        image.pixels[i * 4 + 3] = 255;
    }
    return image;
}

pin::WireAdjustments turned(std::uint8_t turns, bool flip_x = false, bool flip_y = false) {
    return {.turns = turns, .flip_x = flip_x, .flip_y = flip_y};
}

// Failures are recorded with EXPECT because ASSERT needs a function returning void; the test then
// goes on with an empty plan. The sizes are those of the original, before any turn in `from`.
PinGeometryPlan plan_of(const pin::WireAdjustments& from, const pin::WireAdjustments& to, std::uint32_t w = 5,
                        std::uint32_t h = 3) {
    auto outcome = plan_pin_geometry_change(from, to, w, h);
    EXPECT_TRUE(outcome) << outcome.error().message().zh;
    EXPECT_TRUE(outcome && std::holds_alternative<PinGeometryPlan>(*outcome));
    return outcome && std::holds_alternative<PinGeometryPlan>(*outcome) ? std::get<PinGeometryPlan>(*outcome)
                                                                       : PinGeometryPlan{};
}

// The mirrored pixels of the current adjustments are exactly what processing the original with
// the new ones gives: the processing pass is the independent computation.
TEST(PinGeometry, MirroringTheShownPixelsMatchesReprocessingTheOriginal) {
    struct Case {
        const char* name;
        pin::WireAdjustments from, to;
        bool mirror_x, mirror_y;
    };
    // The expected mirrors lie along the axes on screen. A half turn mirrors both, so a horizontal
    // flip added to it cancels the first and leaves the vertical one. A vertical flip after a
    // quarter turn is still mirror_y, since flips act on the turned picture.
    const Case cases[] = {
        {"half turn", turned(0), turned(2), true, true},
        {"half turn from a quarter", turned(1), turned(3), true, true},
        {"flip horizontally", turned(0), turned(0, true), true, false},
        {"flip vertically after a quarter turn", turned(1), turned(1, false, true), false, true},
        {"flip plus half turn is a vertical flip", turned(0), turned(2, true), false, true},
        {"both flips undone", turned(3, true, true), turned(3), true, true},
        {"half turn backwards across zero", turned(1, true), turned(3, true), true, true},
    };
    const auto original = asymmetric_image();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = plan_of(c.from, c.to);
        EXPECT_EQ(plan.mirror_x, c.mirror_x);
        EXPECT_EQ(plan.mirror_y, c.mirror_y);
        // With one or three quarter turns in `from` the shown picture is 3 × 5, so the apply step
        // below takes the size from `shown`, not from `original`.
        auto shown = pin::adjust_pin_pixels(original, c.from);
        auto wanted = pin::adjust_pin_pixels(original, c.to);
        ASSERT_TRUE(shown && wanted);
        ASSERT_TRUE(apply_pin_geometry_change(plan, shown->width, shown->height, shown->pixels));
        EXPECT_EQ(shown->pixels, wanted->pixels);
    }
}

TEST(PinGeometry, QuarterTurnsAndColourChangesNeedTheOriginal) {
    const struct {
        const char* name;
        pin::WireAdjustments to;
    } cases[] = {
        {"one quarter turn", turned(1)},
        {"three quarter turns", turned(3)},
        {"brightness", {.brightness = 10}},
        {"grayscale", {.grayscale = true}},
        {"invert", {.invert = true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needing the original is a successful outcome with its own variant alternative, so it is
        // told apart from an error before the alternative is checked.
        auto outcome = plan_pin_geometry_change({}, c.to, 5, 3);
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(std::holds_alternative<PinGeometryReprocess>(*outcome));
    }
}

TEST(PinGeometry, ThePlanDescribesThePixelsAsShown) {
    // A pin turned a quarter: 300 × 200 originally, 200 × 300 on screen.
    const auto plan = plan_of(turned(1), turned(3), 300, 200);
    EXPECT_EQ(plan.width, 200u);
    EXPECT_EQ(plan.height, 300u);
    EXPECT_EQ(plan.byte_length, 300u * 200u * 4u);

    auto zero = plan_pin_geometry_change({}, turned(2), 0, 10);
    ASSERT_FALSE(zero);
    EXPECT_EQ(zero.error().message().zh, "贴图几何原始尺寸错误");
    // The square of 4294967295 still fits in 64 bits, but four bytes for each pixel do not.
    auto huge = plan_pin_geometry_change({}, turned(2), 0xFFFFFFFFu, 0xFFFFFFFFu);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().message().zh, "贴图几何像素长度溢出");
}

TEST(PinGeometry, AShortBufferIsRefusedUntouchedAndOneLineImagesStayAsTheyAre) {
    const auto plan = plan_of({}, turned(2));
    auto image = asymmetric_image();
    image.pixels.pop_back();
    const auto before = image.pixels;
    auto refused = apply_pin_geometry_change(plan, 5, 3, image.pixels);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "贴图几何当前像素尺寸错误");
    EXPECT_EQ(image.pixels, before);
    // 3 × 5 pixels take the same 60 bytes as 5 × 3, so only comparing the sides can refuse this.
    EXPECT_FALSE(check_pin_geometry_pixels(plan, 3, 5, 5 * 3 * 4));

    // One row mirrored vertically, one column mirrored horizontally: nothing moves.
    std::vector<std::uint8_t> row{1, 2, 3, 4, 5, 6, 7, 8};
    const auto row_before = row;
    // The plan is written out as byte length, width, height, mirror_x, mirror_y: 2 × 1 pixels of
    // four bytes make 8.
    ASSERT_TRUE(apply_pin_geometry_change({8, 2, 1, false, true}, 2, 1, row));
    EXPECT_EQ(row, row_before);
    ASSERT_TRUE(apply_pin_geometry_change({8, 1, 2, true, false}, 1, 2, row));
    EXPECT_EQ(row, row_before);
}

} // namespace
} // namespace brivanta::pin_window
