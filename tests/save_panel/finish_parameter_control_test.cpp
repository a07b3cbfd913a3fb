/*
 * Checks the arithmetic behind the finish controls without opening a window: slider geometry,
 * number formatting, typed text, and steps by wheel and keys. Slider, wheel and key values are
 * rounded to one decimal and held between 0 and the maximum of their kind. Typed text is treated
 * differently, as a number out of range is answered with a message and not pulled to the nearest
 * limit.
 */
#include "save_panel/finish_parameter_control.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace brivanta::save_panel {
namespace {

using Kind = FinishParameterKind;

TEST(FinishParameterControl, TheSliderBarAndItsPressesFollowTheLayout) {
    // The bar is inset by 8 on each side: it starts at 100 + 8 = 108 and is 216 - 16 = 200 wide.
    const auto bar = finish_slider_bar({{100, 10}, {216, 36}});
    EXPECT_TRUE(bar.valid);
    EXPECT_EQ(bar.x, 108);
    EXPECT_EQ(bar.x + bar.width, 308);
    EXPECT_EQ(bar.y, 26);  // centre 28, 4 high
    // The value is the pressed share of the bar times the maximum. For 158 that is 50 / 200 = 0.25
    // of 48, so 12; for 130 it is 22 / 200 = 0.11 of 8, or 0.88, rounded to 0.9. Presses at 90 and
    // 400 miss the bar and give its ends.
    const struct {
        float x;
        Kind kind;
        float expected;
    } cases[] = {{208, Kind::ShadowOpacity, 50}, {90, Kind::ShadowOpacity, 0},   {400, Kind::ShadowOpacity, 100},
                 {400, Kind::CornerRadius, 60},  {158, Kind::ShadowBlur, 12},    {130, Kind::BorderThickness, 0.9f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(*slider_value_at(bar, c.x, finish_kind_info(c.kind).maximum), c.expected) << c.x;
    }
    // A track that was never laid out isn't valid and gives no value at all.
    EXPECT_FALSE(slider_value_at(SliderTrack{}, 200, 60));
    // 12 minus both insets would be negative, so the width is held at 1, which also avoids
    // dividing by zero. The bar then covers 8 to 9, so 7 gives the minimum and 9.5 the maximum.
    const auto narrow = finish_slider_bar({{0, 0}, {12, 36}});
    EXPECT_EQ(narrow.width, 1);
    EXPECT_EQ(*slider_value_at(narrow, 7, 60), 0);
    EXPECT_EQ(*slider_value_at(narrow, 9.5f, 60), 60);
}

TEST(FinishParameterControl, ValuesAreShownInTheShortestDecimalForm) {
    // 35.6 and 0.1 have no exact binary form but must print without extra digits, and negative
    // zero must lose its sign.
    const struct {
        float value;
        const char* text;
    } cases[] = {{12, "12"}, {35.6f, "35.6"}, {0, "0"}, {-0.0f, "0"}, {0.1f, "0.1"}, {100, "100"}};
    for (const auto& c : cases) EXPECT_EQ(format_finish_value(c.value), c.text);
    // 12.25 lies exactly halfway between two steps and goes up to 12.3.
    EXPECT_FLOAT_EQ(round_finish_value(12.25f, 60), 12.3f);
    EXPECT_FLOAT_EQ(round_finish_value(-3, 60), 0);
    EXPECT_FLOAT_EQ(round_finish_value(75, 60), 60);
    // NaN compares false with both limits, so plain clamping would let it through; it has to
    // become 0.
    EXPECT_FLOAT_EQ(round_finish_value(std::nanf(""), 60), 0);
}

TEST(FinishParameterControl, TypedTextIsANumberInRangeOrAMessage) {
    // Spaces around the number and leading zeros are accepted, while trailing letters make it no
    // number. inf, nan and 1e40, which is too large for a float, do count as numbers and are
    // reported as out of range.
    const struct {
        const char* text;
        float maximum;
        std::optional<float> value;
        const char* message;
    } cases[] = {
        {"007", 60, 7.0f, nullptr},          {" 35.6 ", 60, 35.6f, nullptr},     {"60", 60, 60.0f, nullptr},
        {"abc", 60, std::nullopt, "Enter a number"}, {"", 60, std::nullopt, "Enter a number"},
        {"70", 60, std::nullopt, "Out of range"},    {"-1", 8, std::nullopt, "Out of range"},
        {"inf", 48, std::nullopt, "Out of range"},   {"nan", 48, std::nullopt, "Out of range"},
        {"1e40", 48, std::nullopt, "Out of range"},  {"12px", 60, std::nullopt, "Enter a number"},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_finish_text(c.text, c.maximum);
        if (c.value) {
            ASSERT_TRUE(std::holds_alternative<float>(parsed)) << c.text;
            EXPECT_FLOAT_EQ(std::get<float>(parsed), *c.value);
        } else {
            ASSERT_TRUE(std::holds_alternative<core::BilingualText>(parsed)) << c.text;
            EXPECT_EQ(std::get<core::BilingualText>(parsed).en, c.message) << c.text;
        }
    }
}

// The UI layer reports a mouse wheel's travel in notches: one notch is one step of the value.
TEST(FinishParameterControl, OneWheelNotchIsOneStep) {
    // A plain notch is worth 1, Shift makes it 5 and Control 0.1. From 46 a Shift notch would
    // reach 51 and stops at the limit of 48. Travel given in pixels is converted first, at 40
    // pixels a notch, so 120 pixels add 3.
    const struct {
        const char* name;
        ui::ScrollWheelEvent event;
        float value;
        float want;
    } cases[] = {
        {"ctrl notch on a blur of 10", {{}, {.control = true}, false, {0, 1}}, 10, 10.1f},
        {"shift notch", {{}, {.shift = true}, false, {0, 1}}, 10, 15},
        {"shift notch near the maximum", {{}, {.shift = true}, false, {0, 1}}, 46, 48},
        {"plain notch down", {{}, {}, false, {0, -1}}, 10, 9},
        {"120 pixels are three notches", {{}, {}, true, {0, 120}}, 10, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const float notches = ui::wheel_notches(c.event);
        EXPECT_FLOAT_EQ(round_finish_value(c.value + notches * finish_wheel_step_size(c.event.modifiers), 48), c.want);
    }
    // With both keys held, Control's fine step wins over Shift.
    EXPECT_FLOAT_EQ(finish_wheel_step_size({.control = true, .shift = true}), 0.1f);
}

// The arrows step by 1, or 5 with Shift, rounded to one decimal and kept within the control's
// range; Home and End go to its ends.
TEST(FinishParameterControl, KeysStepTheValueWithinItsRange) {
    const ui::Modifiers none{}, shift{.shift = true};
    // 99.6 + 1 would pass 100 and stops there, 17.25 + 1 = 18.25 rounds to 18.3, and 7.5 + 5 is
    // held at 8. A key with Control or Alt, or one that isn't a step key, gives no value, which is
    // different from returning the old one.
    const struct {
        const char* key;
        ui::Modifiers modifiers;
        Kind kind;
        float value;
        std::optional<float> want;
    } cases[] = {
        {"up", none, Kind::ShadowOpacity, 99.6f, 100.0f},   {"up", shift, Kind::ShadowOpacity, 99.6f, 100.0f},
        {"down", shift, Kind::CornerRadius, 3, 0.0f},       {"end", none, Kind::CornerRadius, 3, 60.0f},
        {"home", none, Kind::ShadowBlur, 17.5f, 0.0f},      {"right", none, Kind::ShadowBlur, 17.25f, 18.3f},
        {"left", shift, Kind::BorderThickness, 7.5f, 2.5f}, {"right", shift, Kind::BorderThickness, 7.5f, 8.0f},
        {"up", {.control = true}, Kind::CornerRadius, 3, std::nullopt},
        {"end", {.alt = true}, Kind::CornerRadius, 3, std::nullopt},
        {"a", none, Kind::CornerRadius, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = finish_key_value(c.key, c.modifiers, c.value, finish_kind_info(c.kind).maximum);
        // Stops at a mismatch, so the comparison below never reads an expected value that isn't
        // there.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.key << " " << c.value;
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.want) << c.key << " " << c.value;
        }
    }
}

}  // namespace
}  // namespace brivanta::save_panel
