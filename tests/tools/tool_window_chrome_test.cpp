/*
 * Pins the palette values of tool windows for the light and the dark theme, and the text form of
 * signed step values. Both are plain lookups or conversions, so no window or display is needed.
 */
#include <gtest/gtest.h>

#include "tools/tool_window_chrome.hpp"

namespace brivanta::tools {
namespace {

TEST(ToolWindowChrome, PaletteFollowsTheTheme) {
    // The argument is true for the light theme and false for the dark one.
    const ToolWindowPalette light = tool_window_palette(true), dark = tool_window_palette(false);
    // Each row holds a name, then the actual and expected colour for light, then the same pair for
    // dark.
    const std::tuple<const char*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t> entries[] = {
        {"window background", light.window_background, 0xF3F6F9, dark.window_background, 0x171B21},
        {"selected", light.selected_background, 0xFFFFFF, dark.selected_background, 0x37404B},
        {"subtle", light.subtle_background, 0xEEF2F5, dark.subtle_background, 0x191D23},
        {"secondary text", light.secondary_text, 0x667482, dark.secondary_text, 0x8997A6},
        {"faint", light.faint, 0xDCE3E9, dark.faint, 0x3D4651},
        {"accent", light.accent, 0x126D4E, dark.accent, 0x40CE9D},
        {"danger", light.danger, 0xC62828, dark.danger, 0xFF737F},
    };
    for (const auto& [name, light_value, light_expected, dark_value, dark_expected] : entries) {
        EXPECT_EQ(light_value, light_expected) << name;
        EXPECT_EQ(dark_value, dark_expected) << name;
    }
}

TEST(ToolWindowChrome, SignedValuesAlwaysCarryTheirSign) {
    // Zero counts as positive and gets a plus, so 0 reads "+0".
    const std::pair<std::int16_t, std::string_view> cases[] = {{0, "+0"}, {40, "+40"}, {100, "+100"}, {-10, "-10"}, {-100, "-100"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(signed_step_text(value), text) << value;
}

}  // namespace
}  // namespace brivanta::tools
