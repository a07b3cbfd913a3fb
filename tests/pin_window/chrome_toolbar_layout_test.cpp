/*
 * Checks where a pin's toolbar, property bar and tool picker go, using plain rectangles and no
 * window. The toolbar's logical size comes first; its placement beside the pin then decides on
 * which side the property bar and the picker find room.
 */
#include <gtest/gtest.h>

#include <limits>

#include "pin_window/chrome/pin_toolbar_layout.hpp"

namespace brivanta::pin_window {
namespace {

const DesktopRect kScreen{0, 0, 1920, 1080};

TEST(PinToolbarLayout, SizeFromTheToolCount) {
    struct Case {
        const char* name;
        std::uint64_t tools;
        std::uint32_t work_width;
        float scale;
        core::SizeF size;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each tool adds 34 to the base width of 308, up to seven: 308 + 6 × 34 = 512 and 308 + 7 × 34
    // = 546. Each further row adds 34 to the height of 48.
    const Case cases[] = {
        {"no tools", 0, 1920, 1, {308, 48}},
        {"seven tools fill one row", 7, 1920, 1, {546, 48}},
        {"six tools", 6, 1920, 1, {512, 48}},
        {"eight tools wrap", 8, 1920, 1, {546, 82}},
        {"more than 22 count as 22", 40, 1920, 1, {546, 82}},
        {"narrow work area: three rows", 7, 200, 1, {546, 116}},
        {"two rows", 7, 300, 1, {546, 82}},
        {"scale NaN is 1", 7, 1920, nan, {546, 48}},
        {"scale 0 is 1", 8, 1920, 0, {546, 82}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pin_toolbar_logical_size(c.tools, c.work_width, c.scale), c.size);
    }
}

TEST(PinToolbarLayout, BesideThePinInsideTheWorkArea) {
    const core::SizeF bar{546, 48};
    struct Case {
        const char* name;
        DesktopRect pin;
        DesktopRect work;
        PinToolbarPlacement placement;
    };
    // Below the pin means 100 + 600 + 8 = 708, with the left at 900 - 546 = 354. In the second
    // case the bar alone would still fit below, ending at 1056, but not with the 232 in reserve,
    // so it goes to 600 - 8 - 48 = 544.
    const Case cases[] = {
        {"below, right edges aligned", {100, 100, 800, 600}, kScreen, {{354, 708, 546, 48}, false}},
        {"near the bottom: above", {100, 600, 800, 400}, kScreen, {{354, 544, 546, 48}, true}},
        {"at the left edge", {-50, 100, 300, 200}, kScreen, {{0, 308, 546, 48}, false}},
        {"tight both ways: above without reserve", {100, 150, 800, 100}, {0, 0, 1920, 400},
         {{354, 94, 546, 48}, true}},
        {"work area one pixel high", {100, 0, 800, 1}, {0, 0, 1920, 1}, {{354, 0, 546, 1}, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place_pin_toolbar(c.pin, c.work, 1.0f, bar, 232), c.placement);
    }
    // At scale 1.5 the bar is ceil(1.5 × 546) wide and sits ceil(1.5 × 8) below the pin.
    const PinToolbarPlacement scaled = place_pin_toolbar({100, 100, 1200, 600}, kScreen, 1.5f, bar, 300);
    // The pin's right edge at 1300 less 819 gives 481, and 700 + 12 gives 712.
    EXPECT_EQ(scaled.rect, (DesktopRect{481, 712, 819, 72}));
}

TEST(PinToolbarLayout, PropertyBarOnTheSideAwayFromThePin) {
    // Right edges align at 900 - 400 = 500. Below, the bar starts at 708 + 48 + 8 = 764; above, at
    // 544 - 8 - 40 = 496. The last argument says that the toolbar sits above the pin.
    const core::SizeF extent{400, 40};
    EXPECT_EQ(place_pin_property_bar({354, 708, 546, 48}, kScreen, 1.0f, extent, false),
              (DesktopRect{500, 764, 400, 40}));
    EXPECT_EQ(place_pin_property_bar({354, 544, 546, 48}, kScreen, 1.0f, extent, true),
              (DesktopRect{500, 496, 400, 40}));
    // No room left below the bar: one pixel high, kept inside the work area.
    EXPECT_EQ(place_pin_property_bar({354, 1032, 546, 48}, kScreen, 1.0f, extent, false),
              (DesktopRect{500, 1079, 400, 1}));
}

// The button centre counts from the bar's left: 354 + 400 - 356 / 2 = 576. Above the bar the top
// is 708 - 6 - 468 = 234.
TEST(PinToolbarLayout, PickerUnderTheMoreToolsButton) {
    // Room below: 6 px under the bar, centred on the button.
    EXPECT_EQ(place_pin_tool_picker({354, 100, 546, 48}, kScreen, 1.0f, 400.0f), (DesktopRect{576, 154, 356, 468}));
    // Near the bottom: above the bar.
    EXPECT_EQ(place_pin_tool_picker({354, 708, 546, 48}, kScreen, 1.0f, 400.0f), (DesktopRect{576, 234, 356, 468}));
    // Unknown button centre: at the bar's left edge; pushed inside the work area.
    EXPECT_EQ(place_pin_tool_picker({1800, 100, 546, 48}, kScreen, 1.0f, std::nullopt),
              (DesktopRect{1564, 154, 356, 468}));
}

}  // namespace
}  // namespace brivanta::pin_window
