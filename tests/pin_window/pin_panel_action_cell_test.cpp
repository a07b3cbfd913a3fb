// One click on a pin panel travels press → release → paint → commit through the panel's cell; a
// step out of order, a second claim, an old ticket or another cell's ticket takes nothing.
#include <gtest/gtest.h>

#include <string>

#include "pin_window/pin_panel_action_cell.hpp"

namespace brivanta::pin_window {
namespace {

using Cell = PanelActionCell<std::string, int>;

TEST(PinPanelActionCell, AClickIsTakenOnceAfterPressReleaseAndPaint) {
    Cell cell;
    const auto owner = new_panel_token();
    // Nothing armed yet: the paint has nothing to claim.
    cell.install(owner, "next");
    EXPECT_FALSE(cell.claim(cell.view_token()));
    ASSERT_TRUE(cell.arm());
    EXPECT_EQ(cell.installed(), nullptr);
    ASSERT_NE(cell.armed(), nullptr);

    const auto ticket = cell.claim(cell.view_token());
    ASSERT_TRUE(ticket);
    // Two paints after one release: the second finds the action claimed.
    EXPECT_FALSE(cell.claim(cell.view_token()));
    const auto taken = cell.take(*ticket);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, "next");
    EXPECT_EQ(cell.pending(), nullptr);
    EXPECT_FALSE(cell.take(*ticket));
}

TEST(PinPanelActionCell, StaleTicketsAndForeignViewsTakeNothing) {
    struct Case {
        std::string what;
        bool rearm_between;
        bool other_cell;
        bool clear_between;
    };
    const Case cases[] = {
        {"re-armed between claim and commit", true, false, false},
        {"a ticket of another cell", false, true, false},
        {"cleared between claim and commit", false, false, true},
    };
    for (const auto& c : cases) {
        Cell cell, other;
        const auto owner = new_panel_token();
        cell.install(owner, "select");
        cell.arm();
        auto ticket = cell.claim(cell.view_token());
        ASSERT_TRUE(ticket) << c.what;
        if (c.rearm_between) {
            cell.install(owner, "select");
            cell.arm();
        }
        if (c.clear_between) cell.clear();
        if (c.other_cell) {
            other.install(owner, "select");
            other.arm();
            EXPECT_FALSE(other.claim(cell.view_token())) << c.what;
            EXPECT_FALSE(other.take(*ticket)) << c.what;
            continue;
        }
        EXPECT_FALSE(cell.take(*ticket)) << c.what;
    }
}

TEST(PinPanelActionCell, InstallReplacesBothSlotsAndOnlyTheOwnerClearsItsPress) {
    Cell cell;
    const auto first = new_panel_token();
    const auto second = new_panel_token();
    cell.install(first, "mark");
    cell.arm();
    cell.install(second, "close");
    // A new press empties the armed slot too.
    EXPECT_EQ(cell.armed(), nullptr);
    ASSERT_NE(cell.installed(), nullptr);
    cell.clear_installed_if_owner(first);
    EXPECT_NE(cell.installed(), nullptr);
    cell.clear_installed_if_owner(second);
    EXPECT_EQ(cell.installed(), nullptr);
    EXPECT_FALSE(cell.arm());

    cell.set_painted(7);
    EXPECT_EQ(cell.painted(), 7);
}

}  // namespace
}  // namespace brivanta::pin_window
