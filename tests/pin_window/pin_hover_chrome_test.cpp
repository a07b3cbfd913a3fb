/*
 * Checks rules about the chrome shown over a hovered pin: which corner zones open, where the
 * status detail and the bubble appear, what the labels read and which cursor shows. The functions
 * tested take plain values and return plain values, so no window or display is needed. The zone
 * and cursor tests run tables of cases, each sitting on or near a limit, and a trace names the
 * case that fails. The cases share no state, so a new one can go anywhere in its table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pin_window/pin_hover_chrome.hpp"

namespace brivanta::pin_window {
namespace {

// The cases pin down half-open limits. On a pin 300 high the label zone starts at y 272, 28 px
// above the bottom: 272 is in and 271 is out. A pointer at x 400 on a pin 400 wide is already
// outside. Chrome needs at least 180 × 96, so 179 wide or 95 high gives neither zone.
TEST(PinHoverChrome, ButtonsAndZoomLabelOnlyInTheirZonesOfALargeEnoughPin) {
    struct Case {
        const char* name;
        double x, y, width, height;
        bool hover, suppressed;
        PinHoverZones want;
    };
    // Comparisons with a quiet NaN are false, so a zone test written as a chain of "inside"
    // comparisons rejects it; the case expects both zones closed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"top-right zone", 300, 10, 400, 300, true, false, {true, false}},
        {"left of the button zone", 241, 10, 400, 300, true, false, {false, false}},
        {"below the button zone", 300, 38, 400, 300, true, false, {false, false}},
        {"bottom-left zone", 119, 272, 400, 300, true, false, {false, true}},
        {"above the label zone", 10, 271, 400, 300, true, false, {false, false}},
        {"179 wide is too narrow", 170, 10, 179, 200, true, false, {false, false}},
        {"95 high is too low", 10, 90, 400, 95, true, false, {false, false}},
        {"the smallest pin with chrome", 179, 0, 180, 96, true, false, {true, false}},
        {"hover off", 300, 10, 400, 300, false, false, {false, false}},
        {"suppressed", 300, 10, 400, 300, true, true, {false, false}},
        {"outside", 400, 10, 400, 300, true, false, {false, false}},
        {"not a number", nan, 10, 400, 300, true, false, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PinHoverZones zones = pin_chrome_hover_zones(c.x, c.y, c.width, c.height, c.hover, c.suppressed);
        EXPECT_EQ(zones.top_right, c.want.top_right);
        EXPECT_EQ(zones.bottom_left, c.want.bottom_left);
    }
}

// The detail zone has the label's 120 × 28 px but no minimum pin size. On a pin 200 high it starts
// at y 172, so 171 is out; on one 50 × 60 it starts at y 32 and spans the full width.
TEST(PinHoverChrome, TheStatusDetailZoneAlsoOnSmallPins) {
    EXPECT_TRUE(pin_status_detail_zone(10, 190, 179, 200)) << "no chrome on a 179 px pin, but the detail opens";
    EXPECT_FALSE(pin_status_detail_zone(120, 190, 179, 200));
    EXPECT_TRUE(pin_status_detail_zone(49, 40, 50, 60)) << "a pin narrower than 120 px: its whole bottom row";
    EXPECT_FALSE(pin_status_detail_zone(10, 171, 179, 200));
}

// On a pin 100 high the bubble moves down while the pointer is within the top left 176 × 44 px,
// both limits excluded. A missing pointer position counts as outside.
TEST(PinHoverChrome, TheBubbleGoesDownOnlyOnATallPinUnderThePointer) {
    EXPECT_FALSE(pin_bubble_at_bottom(60, 10.0, 10.0)) << "a pin 60 high keeps it at the top";
    EXPECT_TRUE(pin_bubble_at_bottom(100, 175.0, 43.0));
    EXPECT_FALSE(pin_bubble_at_bottom(100, 176.0, 10.0));
    EXPECT_FALSE(pin_bubble_at_bottom(100, 10.0, 44.0));
    EXPECT_FALSE(pin_bubble_at_bottom(100, std::nullopt, std::nullopt)) << "the pointer elsewhere";
}

TEST(PinHoverChrome, Labels) {
    EXPECT_EQ(pin_zoom_label(1.5f, false, false), "150%");
    EXPECT_EQ(pin_info_label(1.25f, 300, 200), "125% · 300×200");
    // An infinite zoom has no percentage, so it is shown as 0% while the size is still given.
    EXPECT_EQ(pin_info_label(std::numeric_limits<float>::infinity(), 3, 4), "0% · 3×4");
}

TEST(PinHoverChrome, CursorRules) {
    using ui::CursorKind;
    // Builds the neutral facts for a 300 × 200 pin with the pointer at a point; each case then
    // changes just the flags it is about. The point (292, 8) lies 8 px from both the top and the
    // right edge.
    const auto at = [](double x, double y) {
        PinCursorFacts f;
        f.x = x;
        f.y = y;
        f.width = 300;
        f.height = 200;
        return f;
    };
    struct Case {
        const char* name;
        PinCursorFacts facts;
        CursorKind want;
    };
    // The cases also fix which rule wins when several apply: a window move beats colour picking, a
    // lock beats the resize corner and the open hand, and a running job cancels the effect of Alt
    // over text.
    std::vector<Case> cases;
    cases.push_back({"8 px from the top-right corner", at(292, 8), CursorKind::resize_nesw});
    cases.push_back({"top-left corner", at(3, 3), CursorKind::resize_nwse});
    cases.push_back({"bottom-right corner", at(295, 195), CursorKind::resize_nwse});
    cases.push_back({"the middle", at(150, 100), CursorKind::open_hand});
    auto toolbar = at(292, 8);
    toolbar.annotation_toolbar_shown = true;
    cases.push_back({"no resize cursor while annotating", toolbar, CursorKind::open_hand});
    auto locked = at(292, 8);
    locked.locked = true;
    cases.push_back({"no resize cursor on a locked pin", locked, CursorKind::arrow});
    auto picking = at(150, 100);
    picking.colour_picking_on = true;
    cases.push_back({"picking colours", picking, CursorKind::crosshair});
    auto moving = at(150, 100);
    moving.gesture = WindowGesture::Mode::move;
    cases.push_back({"a window move", moving, CursorKind::closed_hand});
    auto picking_moving = picking;
    picking_moving.gesture = WindowGesture::Mode::move;
    cases.push_back({"a move while picking", picking_moving, CursorKind::closed_hand});
    auto text = at(150, 100);
    text.text_selection_on = true;
    text.has_text_layout = true;
    text.on_glyph = true;
    cases.push_back({"over recognised text", text, CursorKind::ibeam});
    auto alt = text;
    alt.alt_without_ctrl = true;
    cases.push_back({"Alt over text moves", alt, CursorKind::arrow});
    auto busy_alt = alt;
    busy_alt.background_job_running = true;
    cases.push_back({"Alt while a job runs", busy_alt, CursorKind::ibeam});
    auto beside = text;
    beside.on_glyph = false;
    cases.push_back({"beside the text", beside, CursorKind::open_hand});
    auto beside_locked = beside;
    beside_locked.locked = true;
    cases.push_back({"beside the text, locked", beside_locked, CursorKind::arrow});
    auto dragging = beside;
    // The drag keeps the text cursor although on_glyph is still false here, so the cursor does not
    // flicker between glyphs.
    dragging.text_drag = true;
    cases.push_back({"a selection drag", dragging, CursorKind::ibeam});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pin_cursor(c.facts), c.want);
    }
}

}  // namespace
}  // namespace brivanta::pin_window
