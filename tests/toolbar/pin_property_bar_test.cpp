/*
 * Checks which open popups a change of tool closes, and how wide an extent the toolbar popup gets
 * for a work area, a scale and a tool.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/offscreen_qt.hpp"
#include "toolbar/pin_property_bar.hpp"

namespace brivanta::pin_property_bar {
namespace {

TEST(PinPropertyBar, AChangeOfToolClosesPropertyPopupsOnly) {
    struct Case {
        OpenPopup open;
        OpenPopup after;
    };
    const Case cases[] = {
        {{PopupKind::Width, 0}, {}},
        {{PopupKind::Opacity, 2}, {}},
        {{PopupKind::Tools, 0}, {PopupKind::Tools, 0}},
        {{PopupKind::Actions, 1}, {PopupKind::Actions, 1}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        // Works on a copy: the close changes its argument in place, and the failure message still
        // names the kind that was open before.
        auto popup = c.open;
        close_property_popup(popup);
        EXPECT_EQ(popup, c.after) << static_cast<int>(c.open.kind);
    }
}

TEST(PinPropertyBar, ANarrowWorkAreaWithoutALayoutWidthGivesItsOwnWidth) {
    testing::start_offscreen_qt();  // the property bar measures its labels with the text engine
    const auto extent = toolbar_popup_extent({0, 0, 300, 700}, 1.0f, Tool::Edit, 0, false);
    // The 300 wide area less 24 leaves 276; the wide area below has the same 24 in its upper
    // limit.
    EXPECT_FLOAT_EQ(extent.width, 276);
    const auto wide = toolbar_popup_extent({0, 0, 1920, 1040}, 1.0f, Tool::Rectangle, 0, false);
    EXPECT_GT(wide.width, 64);
    EXPECT_LE(wide.width, 1920 - 24);
    // A scale that is not a number counts as 1.
    EXPECT_EQ(toolbar_popup_extent({0, 0, 1920, 1040}, std::nanf(""), Tool::Rectangle, 0, false), wide);
}

}  // namespace
}  // namespace brivanta::pin_property_bar
