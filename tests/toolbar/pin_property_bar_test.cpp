#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "toolbar/pin_property_bar.hpp"

namespace brivanta::pin_property_bar {
namespace {

// The pin window's side of the bar: a window that stands where it was put, and a log.
struct StandInHost final : PinBarHost {
    std::optional<core::RectF> rect;
    bool topmost = false, no_activate = false;
    OpenPopup popup;
    std::vector<std::string> log;
    int redraws = 0;
    bool popup_fails = false;

    std::optional<core::RectF> bar_window_rect() override { return rect; }
    bool bar_window_topmost() override { return topmost; }
    void place_bar_window(const core::RectF& r, bool top) override {
        rect = r;
        topmost = top;
        log.push_back("place");
    }
    core::RectF work_area_at(core::PointF) override { return {0, 0, 1920, 1040}; }
    bool bar_no_activate() override { return no_activate; }
    void set_bar_no_activate(bool value) override {
        no_activate = value;
        log.push_back(value ? "no-activate" : "activate");
    }
    core::Result<core::SizeF> open_popup_window(OpenPopup p, const core::RectF&, float, bool,
                                                std::optional<core::PointF>) override {
        if (popup_fails) return core::Error(core::ErrorKind::io, {"弹窗失败", "popup failed"});
        log.push_back("open " + std::to_string(static_cast<int>(p.kind)) + "/" + std::to_string(p.sub_index));
        return core::SizeF{300, 232};
    }
    bool move_popup_window(const core::RectF&, float, bool) override {
        log.push_back("move popup");
        return true;
    }
    void close_popup_window() override { log.push_back("close popup"); }
    void show_error(const core::BilingualText& text) override { log.push_back("error " + text.en); }
    OpenPopup& view_popup() override { return popup; }
    void redraw() override { ++redraws; }
};

BarSnapshot snapshot(Tool tool) {
    BarSnapshot s;
    s.shown_tool = s.current_tool = tool;
    s.editing_engaged = true;
    s.content = "style";
    return s;
}

const PinBounds kPin{{1200, 300, 400, 300}, 1.0f, true, false};

TEST(PinPropertyBar, AnUnchangedStateDoesNothingTheSecondTime) {
    StandInHost host;
    PinPropertyBar bar;
    bar.sync(snapshot(Tool::Pen), kPin, host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"place", "no-activate"}));
    EXPECT_EQ(host.redraws, 1);
    host.log.clear();
    bar.sync(snapshot(Tool::Pen), kPin, host);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(host.redraws, 1);
    // The window moved away by someone else is put back.
    host.rect->x += 50;
    bar.sync(snapshot(Tool::Pen), kPin, host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"place"}));
}

TEST(PinPropertyBar, ToolChangesAndPopupKindsOpenAndCloseTheRightWindows) {
    StandInHost host;
    PinPropertyBar bar;
    host.popup = {PopupKind::FontFamily, 0};
    bar.sync(snapshot(Tool::Text), kPin, host);
    EXPECT_EQ(host.log.back(), "open 9/0");
    // A change to Pen closes the font popup window and the view's font popup.
    host.log.clear();
    bar.sync(snapshot(Tool::Pen), kPin, host);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "close popup"), 1);
    EXPECT_EQ(host.popup, OpenPopup{});
    EXPECT_FALSE(bar.open_popup_window());
    // The outline colour then the background colour: the second replaces the first window.
    host.popup = {PopupKind::CustomColor, 1};
    auto s = snapshot(Tool::Pen);
    s.popup = host.popup;
    bar.sync(s, kPin, host);
    host.log.clear();
    host.popup = s.popup = {PopupKind::CustomColor, 2};
    bar.sync(s, kPin, host);
    EXPECT_EQ(host.log, (std::vector<std::string>{"close popup", "open 17/2"}));
    // The watermark's bar takes the keyboard; other tools keep it non-activating.
    bar.sync(snapshot(Tool::Watermark), kPin, host);
    EXPECT_FALSE(host.no_activate);
    // Editing no longer engaged: the popup window and the view's property popup close.
    host.popup = {PopupKind::Width, 0};
    auto idle = snapshot(Tool::Watermark);
    idle.editing_engaged = false;
    idle.content = "idle";
    bar.sync(idle, kPin, host);
    EXPECT_EQ(host.popup, OpenPopup{});
    EXPECT_FALSE(bar.open_popup_window());
    // A popup window that cannot open leaves none and reports why.
    host.popup_fails = true;
    host.popup = {PopupKind::Width, 0};
    host.log.clear();
    bar.sync(snapshot(Tool::Watermark), kPin, host);
    EXPECT_EQ(host.log.back(), "error popup failed");
    EXPECT_FALSE(bar.open_popup_window());
}

TEST(PinPropertyBar, TheBarStandsRightAlignedBesideThePinInsideTheWorkArea) {
    struct Case {
        PinBounds pin;
        BarExtent extent;
        core::RectF want;
    };
    const core::RectF work{0, 0, 1920, 1040};
    const Case cases[] = {
        // Below at scale 1.5: 8 logical pixels are 12 physical; right edges line up.
        {{{1000, 200, 400, 300}, 1.5f, true, false}, {200, 40, false}, {1100, 512, 300, 60}},
        // Above the pin.
        {{{1000, 200, 400, 300}, 1.0f, true, true}, {200, 40, false}, {1200, 152, 200, 40}},
        // A pin at the left edge and the bottom: kept inside the work area.
        {{{-50, 1000, 100, 30}, 1.0f, true, false}, {200, 40, false}, {0, 1000, 200, 40}},
    };
    for (const auto& c : cases) {
        const auto placed = place_bar(c.pin, c.extent, work);
        EXPECT_FLOAT_EQ(placed.x, c.want.x);
        EXPECT_FLOAT_EQ(placed.y, c.want.y);
        EXPECT_FLOAT_EQ(placed.width, c.want.width);
        EXPECT_FLOAT_EQ(placed.height, c.want.height);
    }
}

TEST(PinPropertyBar, ANarrowWorkAreaWithoutALayoutWidthGivesItsOwnWidth) {
    const auto extent = toolbar_popup_extent({0, 0, 300, 700}, 1.0f, Tool::Edit, 0, false);
    EXPECT_FLOAT_EQ(extent.width, 276);
    const auto wide = toolbar_popup_extent({0, 0, 1920, 1040}, 1.0f, Tool::Rectangle, 0, false);
    EXPECT_GT(wide.width, 64);
    EXPECT_LE(wide.width, 1920 - 24);
    // A scale that is not a number counts as 1.
    EXPECT_EQ(toolbar_popup_extent({0, 0, 1920, 1040}, std::nanf(""), Tool::Rectangle, 0, false), wide);
}

}  // namespace
}  // namespace brivanta::pin_property_bar
