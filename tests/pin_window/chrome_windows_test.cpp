/*
 * Checks the decisions behind the pin's menu window, property popup and property bar by calling
 * free functions with hand-made facts, so no window is opened here. The menu tests begin with
 * frame facts that pass and spoil them one way at a time, which ties each refusal to one cause.
 * The popup and bar tests fix sizes, focus, ids and placement as worked numbers. The tests share
 * no state.
 */
#include <gtest/gtest.h>

#include "pin_window/chrome/pin_menu_window.hpp"
#include "pin_window/chrome/pin_properties.hpp"
#include "pin_window/chrome/pin_property_bar.hpp"
#include "toolbar/popup_placement.hpp"

namespace brivanta::pin_window {
namespace {

using annotation::Tool;

// Facts of a frame that passes: the serial has moved from 4 to 5, and the packed size, client area
// and window rectangle agree with the 744 × 755 target. The viewport is logical: at scale 1.5, 496
// × 503.33 comes to 744 × 754.995, within a pixel. A new condition in the check needs a passing
// value here.
PresentedFrameFacts presented() {
    PresentedFrameFacts f;
    f.recorded_serial = 4;
    f.serial = 5;
    f.target = {100, 200, 744, 755};
    f.packed_size = ui::pack_present_size(744, 755);
    f.scale = 1.5f;
    f.viewport_width = 496;
    f.viewport_height = 503.33f;
    f.client = core::Size<std::int32_t>{744, 755};
    f.window_rect = f.target;
    return f;
}

TEST(PinMenuWindow, ShownOnlyAfterAFrameOfTheTargetSize) {
    EXPECT_TRUE(chrome_frame_presented(presented()));
    struct Case {
        const char* name;
        void (*spoil)(PresentedFrameFacts&);
    };
    // Each row must be refused by itself. Serial 0 differs from the recorded 9, so comparing the
    // two for inequality would accept it; zero needs its own refusal. A viewport of 494 gives 494
    // × 1.5 = 741, 3 px short.
    const Case cases[] = {
        {"no new frame", [](PresentedFrameFacts& f) { f.serial = f.recorded_serial; }},
        {"never presented", [](PresentedFrameFacts& f) { f.serial = 0; f.recorded_serial = 9; }},
        {"presented at another size", [](PresentedFrameFacts& f) { f.packed_size = ui::pack_present_size(744, 754); }},
        {"viewport off by more than a pixel", [](PresentedFrameFacts& f) { f.viewport_width = 494; }},
        {"client unreadable", [](PresentedFrameFacts& f) { f.client.reset(); }},
        {"window elsewhere", [](PresentedFrameFacts& f) { f.window_rect->x = 101; }},
    };
    for (const Case& c : cases) {
        PresentedFrameFacts f = presented();
        c.spoil(f);
        EXPECT_FALSE(chrome_frame_presented(f)) << c.name;
    }
}

TEST(PinMenuWindow, TimeoutDiagnosticsLine) {
    PinMenuTimeoutReport report;
    report.window = 0x2a00007;
    report.generation = 3;
    report.current_generation = 3;
    report.requested_visible = true;
    report.frame = presented();
    report.frame.serial = 4;
    report.frame.client.reset();
    // The text is compared exactly, so key order and number format count. 48759539 is 744 × 65536
    // + 755, and the window id 0x2a00007 is written in decimal. An unreadable client keeps its
    // keys, with client_valid false and four zeros.
    EXPECT_EQ(describe_pin_menu_timeout(report),
              "{\"phase\":\"pin_menu_first_frame_timeout\",\"hwnd\":44040199,\"generation\":3,"
              "\"current_generation\":3,\"requested_visible\":true,\"previous_serial\":4,\"serial\":4,"
              "\"packed_present_size\":48759539,\"present_size\":[744,755],\"scale_factor\":1.5,"
              "\"viewport_physical\":[744.0,754.9949951171875],\"client_valid\":false,\"client_rect\":[0,0,0,0],"
              "\"actual_rect\":[100,200,744,755],\"expected_rect\":[100,200,744,755]}");
}

TEST(PinMenuWindow, RoundedRegionRows) {
    // 8 px corners: the first row is inset most, the middle is one rectangle, the rows mirror.
    const std::vector<PinMenuPhysicalRect> rows = rounded_region_rects({10, 20, 100, 50}, 16);
    // Eight one-pixel rows at the top, one middle rectangle and eight rows at the bottom; the 16
    // is a diameter.
    ASSERT_EQ(rows.size(), 17u);
    // Row 0 at 7.5 px above the corner centre: inset round(8 - sqrt(64 - 7.5²)) = 5.
    EXPECT_EQ(rows[0], (PinMenuPhysicalRect{15, 20, 90, 1}));
    // Row 7 lies 0.5 px from the corner centre, where 8 - sqrt(64 - 0.25) rounds to 0, so it has
    // the full width. The middle starts at 20 + 8 and is 50 - 16 = 34 high; the last row is at 20
    // + 49.
    EXPECT_EQ(rows[7], (PinMenuPhysicalRect{10, 27, 100, 1}));
    EXPECT_EQ(rows[8], (PinMenuPhysicalRect{10, 28, 100, 34}));
    EXPECT_EQ(rows[16], (PinMenuPhysicalRect{15, 69, 90, 1}));
    EXPECT_EQ(rounded_region_rects({0, 0, 10, 10}, 0), (std::vector<PinMenuPhysicalRect>{{0, 0, 10, 10}}));
    EXPECT_TRUE(rounded_region_rects({0, 0, 0, 10}, 16).empty());
}

TEST(PinPropertiesPopup, SizesFocusAndPlacement) {
    EXPECT_EQ(pin_property_popup_content_size(13, true, std::nullopt), (core::SizeF{300, 232}));
    EXPECT_EQ(pin_property_popup_content_size(13, false, core::SizeF{280, 90}), (core::SizeF{280, 90}));
    EXPECT_EQ(pin_property_popup_content_size(4, false, std::nullopt), (core::SizeF{196, 48}));
    EXPECT_EQ(pin_property_popup_content_size(7, false, std::nullopt), (core::SizeF{240, 48}));
    EXPECT_EQ(pin_property_popup_content_size(2, false, std::nullopt), (core::SizeF{240, 48}));
    // The window adds 12 px on each side: 196 + 24 = 220, 48 + 24 = 72.
    EXPECT_EQ(pin_property_popup_window_size({196, 48}), (core::SizeF{220, 72}));
    EXPECT_EQ(pin_property_popup_root_size({30, 60}), (core::SizeF{48, 60}));

    PopupFocusFacts facts{7, 100, 100, true, true, true, true, true};
    EXPECT_TRUE(popup_may_take_focus(facts));
    PopupFocusFacts other_app = facts;
    other_app.foreground_root_is_owner = false;
    EXPECT_FALSE(popup_may_take_focus(other_app)) << "another program in the foreground";
    PopupFocusFacts invalid = facts;
    invalid.guard_thread = 0;
    EXPECT_FALSE(popup_may_take_focus(invalid));

    const core::DesktopRect at{10, 20, 220, 72};
    EXPECT_FALSE(popup_needs_placement(at, at, true, true)) << "unchanged: no window call";
    // An unchanged rectangle is still placed when the third argument is false, and so is a popup
    // with no earlier rectangle.
    EXPECT_TRUE(popup_needs_placement(at, at, false, true));
    EXPECT_TRUE(popup_needs_placement(std::nullopt, at, true, true));
}

TEST(PinPropertyBar, ToolMenusAndActivation) {
    EXPECT_TRUE(pin_property_bar_takes_activation(Tool::Watermark));
    EXPECT_FALSE(pin_property_bar_takes_activation(Tool::Text));
    // A tool in the first argument wins over the second, which counts when the first is empty.
    EXPECT_EQ(pin_property_tool(Tool::Blur, Tool::Edit), Tool::Blur);
    EXPECT_EQ(pin_property_tool(std::nullopt, Tool::Pen), Tool::Pen);
    EXPECT_EQ(property_menu_element_id(20, 0), "color-menu");
    EXPECT_EQ(property_menu_element_id(17, 3), "finish-border-custom");
    EXPECT_EQ(property_menu_element_id(21, 1), "fill-menu");
    EXPECT_EQ(property_menu_element_id(13, 0), "more");
    EXPECT_FALSE(property_menu_changed(20, 0, 20, 1)) << "other menus ignore the sub-kind";
    // The sub-kind tells menus of kind 17 apart, unlike those of kind 20.
    EXPECT_TRUE(property_menu_changed(17, 0, 17, 1));
    EXPECT_TRUE(property_menu_changed(3, 0, 5, 0));
    EXPECT_EQ(pin_property_bar_placeholder(), "点击绘制工具，或选中标注以编辑属性");
}

// The Edit tool, Crop and SmartMosaic show no bar of their own; a selection always does.
TEST(PinPropertyBar, ShownForDrawingToolsAndSelections) {
    struct Case {
        bool mode;
        std::uint64_t selected;
        Tool tool;
        bool want;
    };
    // The two Edit rows differ in the selection alone, 0 against 2. In the last row the mode is
    // off, which hides the bar in spite of the selection and the Pen tool.
    const Case cases[] = {
        {true, 0, Tool::Pen, true},         {true, 0, Tool::Edit, false},  {true, 2, Tool::Edit, true},
        {true, 0, Tool::Crop, false},       {true, 0, Tool::SmartMosaic, false},
        {true, 0, Tool::Eraser, true},      {true, 0, Tool::Lasso, true},  {false, 1, Tool::Pen, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pin_wants_property_bar(c.mode, c.selected, c.tool), c.want) << static_cast<int>(c.tool) << " " << c.selected;
}

// The shared popup placement puts the popup at the window's 12 px margin, whatever its size.
TEST(PinPropertyBar, PopupFillsItsWindowInsideTheMargin) {
    for (const core::SizeF popup : {core::SizeF{300, 232}, core::SizeF{164, 74}}) {
        const core::SizeF window = pin_property_popup_window_size(popup);
        const auto rect = toolbar::place_toolbar_popup(pin_property_popup_layout(window), popup.width, popup.height,
                                                       pin_property_popup_anchor(), true);
        EXPECT_EQ(rect, (core::RectF{12, 12, popup.width, popup.height})) << popup.width;
    }
}

// Beside the bar on the side away from the pin, its left edge 28 logical px left of the opening
// control, kept inside the work area.
TEST(PinPropertyBar, PopupWindowPlacement) {
    const core::DesktopRect work{0, 0, 1000, 1000};
    const core::DesktopRect bar{300, 500, 400, 60};
    // Scale 1.5: 4 px gap is 6, the window 324 × 256 logical is 486 × 384.
    EXPECT_EQ(place_pin_property_popup(bar, work, 1.5f, {324, 256}, 100.0f, false),
              (core::DesktopRect{300 + 108, 566, 486, 384}))
        << "below the bar: x = 300 + round((100 - 28) × 1.5)";
    EXPECT_EQ(place_pin_property_popup(bar, work, 1.5f, {324, 256}, std::nullopt, true),
              (core::DesktopRect{300, 500 - 6 - 384, 486, 384}));
    // Past the right and the bottom edge it is pushed back inside.
    EXPECT_EQ(place_pin_property_popup({900, 900, 100, 60}, work, 1.0f, {200, 120}, 90.0f, false),
              (core::DesktopRect{800, 880, 200, 120}));
}

}  // namespace
}  // namespace brivanta::pin_window
