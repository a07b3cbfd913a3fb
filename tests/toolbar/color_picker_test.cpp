/*
 * Checks colour parsing, the conversion between RGB and HSV, and the picker model that builds on
 * both. The model takes pointer positions or typed text, updates its colour and hands it out
 * through apply. Its steps run on one picker, so each check depends on the state left by those
 * before it.
 */
#include <gtest/gtest.h>

#include "toolbar/color_picker.hpp"

namespace brivanta::toolbar {
namespace {

TEST(ColorPicker, HexTexts) {
    // Three digits are doubled, so fb4 reads as FFBB44. The leading sign is optional, case does
    // not matter and surrounding spaces are dropped.
    for (const auto text : {"#fb4", "FB4", "  #FFBB44 ", "ffbb44"}) EXPECT_EQ(parse_hex_color(text), 0xFFBB44u) << text;
    for (const auto text : {"#FFBB", "#GG0000", "", "#", "0xFFBB44", "##FFBB44"}) EXPECT_FALSE(parse_hex_color(text)) << text;
    EXPECT_EQ(hex_color_text(0x0A0b0C), "#0A0B0C");
}

TEST(ColorPicker, HsvAgainstKnownColours) {
    // Each colour with its hue, saturation and value computed by hand.
    const struct {
        std::uint32_t rgb;
        // Hue is in degrees, the others run from 0 to 1. For 0x804020 the channels are 128, 64 and
        // 32: saturation is 96 / 128 = 0.75 and hue is 60 * 32 / 96 = 20.
        float h, s, v;
    } cases[] = {
        {0xFF0000, 0, 1, 1},          {0x000000, 0, 0, 0},         {0x00FF00, 120, 1, 1},
        {0x0000FF, 240, 1, 1},        {0xFF00FF, 300, 1, 1},       {0x804020, 20, 0.75f, 128.0f / 255},
        {0x204080, 220, 0.75f, 128.0f / 255}, {0x808080, 0, 0, 128.0f / 255},
    };
    for (const auto& c : cases) {
        const auto hsv = rgb_to_hsv(c.rgb);
        EXPECT_NEAR(hsv.h, c.h, 1e-3) << std::hex << c.rgb;
        EXPECT_NEAR(hsv.s, c.s, 1e-5) << std::hex << c.rgb;
        EXPECT_NEAR(hsv.v, c.v, 1e-5) << std::hex << c.rgb;
        EXPECT_EQ(hsv_to_rgb(hsv.h, hsv.s, hsv.v), c.rgb);
    }
    // Hue wraps, so -60 becomes 300 and 420 becomes 60, while a saturation of 2 is cut to 1.
    EXPECT_EQ(hsv_to_rgb(-60, 1, 1), 0xFF00FFu);
    EXPECT_EQ(hsv_to_rgb(420, 2, 1), 0xFFFF00u);
}

TEST(ColorPicker, DragsPresetsAndHexEntry) {
    // The top byte is dropped, leaving plain red.
    ColorPickerModel picker(ColorTarget::TextOutline, 0x12FF0000);
    EXPECT_EQ(picker.initial(), 0xFF0000u);
    EXPECT_EQ(picker.hex_text(), "#FF0000");
    picker.press(ColorDrag::HueStrip, 500, 0);  // bounds unknown: nothing moves
    EXPECT_EQ(picker.current(), 0xFF0000u);
    picker.set_hue_strip_bounds({100, 0, 200, 12});
    picker.set_field_bounds({100, 20, 200, 132});
    // The strip spans x 100 to 300, so 500 is held at its right end. That end is 359.9 and not
    // 360, which would wrap back to red's 0.
    picker.drag_to(500, 0);
    EXPECT_FLOAT_EQ(picker.hsv().h, 359.9f);
    picker.drag_to(200, 0);
    EXPECT_FLOAT_EQ(picker.hsv().h, 179.95f);
    picker.release();
    picker.press(ColorDrag::Field, 150, 53);
    // Saturation is (150 - 100) / 200 = 0.25. Value falls downwards: 1 - (53 - 20) / 132 = 0.75.
    EXPECT_FLOAT_EQ(picker.hsv().s, 0.25f);
    EXPECT_FLOAT_EQ(picker.hsv().v, 0.75f);
    EXPECT_EQ(picker.hex_text(), hex_color_text(hsv_to_rgb(179.95f, 0.25f, 0.75f)));
    // A grey keeps the hue; a colour takes its own.
    picker.edit_hex("#808080");
    EXPECT_FLOAT_EQ(picker.hsv().h, 179.95f);
    EXPECT_EQ(picker.apply(), 0x808080u);
    picker.pick_preset(0x5796FF);
    EXPECT_EQ(picker.hex_text(), "#5796FF");
    picker.edit_hex("#GG0000");
    // Unreadable text yields nothing to apply and leaves the current colour alone.
    EXPECT_EQ(picker.apply(), std::nullopt);
    EXPECT_EQ(picker.current(), 0x5796FFu);
    picker.edit_hex("#00ff00");
    picker.cancel();
    // After a cancel even a valid entry is no longer applied.
    EXPECT_EQ(picker.apply(), std::nullopt);
    EXPECT_EQ(color_target_anchor_id(ColorTarget::FinishShadow), "finish-shadow-custom");
    EXPECT_EQ(color_target_return_popup(ColorTarget::TextOutline), PopupKind::TextOutlineStyle);
}

}  // namespace
}  // namespace brivanta::toolbar
